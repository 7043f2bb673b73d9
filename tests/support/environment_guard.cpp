// Every test executable's check that a test leaves the environment as it found it.
#include <gtest/gtest.h>

#include <map>
#include <string>

extern char** environ;

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        vars[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
    return vars;
}

// Every test leaves the environment as it found it (ScopedEnv puts back what
// it set): a variable left behind would change the tests that run after it in
// the same process. A test that leaves one fails, naming it.
class EnvironmentGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { before_ = environment(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const auto after = environment();
        for (const auto& [name, value] : after) {
            auto it = before_.find(name);
            if (it == before_.end())
                ADD_FAILURE() << "the test left " << name << " set";
            else if (it->second != value)
                ADD_FAILURE() << "the test left " << name << " changed";
        }
        for (const auto& [name, value] : before_)
            if (!after.count(name)) ADD_FAILURE() << "the test left " << name << " removed";
    }
    std::map<std::string, std::string> before_;
};

const bool guardInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentGuard);
    return true;
}();

}  // namespace
