// Host look-ups of the current and the program's directory.
#include "screenlib/host/locations.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace screenlib::host {

std::string currentDirectory() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return ".";
}

std::string programDirectory() {
    char buf[PATH_MAX];
    // readlink puts no terminating zero after the path, so the string below is built from the
    // returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string exe(buf, static_cast<std::size_t>(n));
    const auto slash = exe.find_last_of('/');
    // The slash stays, so that a relative name can be appended directly: /opt/app/bin/prog gives
    // /opt/app/bin/.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string installedFile(std::initializer_list<std::string_view> candidates) {
    std::string dir = programDirectory();
    if (dir.empty()) dir = "./";
    for (std::string_view relative : candidates) {
        const std::string candidate = dir + std::string(relative);
        if (::access(candidate.c_str(), R_OK) != 0) continue;
        char real[PATH_MAX];
        // Resolving can still fail after the access check, for instance when the file has just
        // gone; the unresolved path is then returned, not an empty one.
        if (::realpath(candidate.c_str(), real)) return real;
        return candidate;
    }
    return {};
}

}  // namespace screenlib::host
