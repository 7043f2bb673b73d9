// DOS paths of any bytes: translation to host paths, the case-blind lookup,
// wildcard matching and the expansion of a file spec, with drive C: mapped to
// the scratch directory. The input is a path, then after a line feed a name
// to match against it as a pattern.
#include <algorithm>
#include <filesystem>

#include "fuzz_support.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"

namespace dp = screenlib::dospath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool laidOut = [] {
        // A few entries for the lookup and the expansion to find.
        fuzzsupport::scratchDir();
        fuzzsupport::writeScratchFile("MSGS.ZIP", "x");
        fuzzsupport::writeScratchFile("921015.LNH", "x");
        fuzzsupport::writeScratchFile("readme", "x");
        std::filesystem::create_directories(fuzzsupport::scratchDir() + "/Work/Sub");
        fuzzsupport::writeScratchFile("Work/Sub/A4-in.txt", "x");
        return true;
    }();
    (void)laidOut;
    const auto [path, name] = fuzzsupport::firstLine(data, size);

    try {
        const std::string host = dp::translate(path);
        FUZZ_CHECK(host.find('\\') == std::string::npos);
        const std::string resolved = dp::resolve(path);
        // The lookup only changes the case of names (and joins doubled slashes).
        std::string joined;
        for (char c : host)
            if (c != '/' || joined.empty() || joined.back() != '/') joined.push_back(c);
        FUZZ_CHECK(resolved.size() == joined.size() || resolved.size() == host.size());
        (void)dp::parentExists(resolved);
    } catch (const screenlib::HostError& e) {
        FUZZ_CHECK(e.number == screenlib::err::PathNotFound);
    }
    const bool matches = dp::wildMatch(path, name);
    if (!dp::hasWildcards(path)) {
        std::string a(path), b(name);
        for (std::string* s : {&a, &b})
            std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::tolower(c); });
        FUZZ_CHECK(matches == (a == b));
    }
    (void)dp::baseName(path);
    // Only specs that stay inside the scratch directory are expanded: others
    // would walk the host file system.
    try {
        const std::string host = dp::translate(path);
        const std::string& root = fuzzsupport::scratchDir();
        const bool inside = host.empty() || host[0] != '/' || host == root || host.starts_with(root + "/");
        if (inside && host.find("..") == std::string::npos)
            for (const std::string& file : dp::expand(path)) FUZZ_CHECK(!file.empty());
    } catch (const screenlib::HostError& e) {
        FUZZ_CHECK(e.number == screenlib::err::PathNotFound || e.number == screenlib::err::PathFileAccess);
    }
    return 0;
}
