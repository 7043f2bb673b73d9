// Environment variables set or removed for the life of an object, then put back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Every test sets its variables through one of these, so that no value (a
// drive, COMSPEC, PATH, the printer) outlives the test that set it, even
// when an assertion ends the test early.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const std::string& value) { set(name, value); }
    ~ScopedEnv() { restore(); }

    ScopedEnv(ScopedEnv&& other) noexcept : saved_(std::exchange(other.saved_, {})) {}
    ScopedEnv& operator=(ScopedEnv&& other) noexcept {
        if (this != &other) {
            restore();
            saved_ = std::exchange(other.saved_, {});
        }
        return *this;
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    ScopedEnv& set(const std::string& name, const std::string& value) {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }
    ScopedEnv& unset(const std::string& name) {
        remember(name);
        ::unsetenv(name.c_str());
        return *this;
    }

private:
    // The value from before this object first touched `name`; later changes
    // through the same object keep it.
    void remember(const std::string& name) {
        for (const auto& [n, old] : saved_)
            if (n == name) return;
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    void restore() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        saved_.clear();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
