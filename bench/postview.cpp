// The browser's screens timed in one process on the scripted terminal.
//   bench_postview QUERY [KEY...]
// Runs postview with QUERY in the current directory (a work area) until it
// first waits for a key, then gives it the keys one by one (End, PgDn, Home,
// Down, Up or a character), each until the next wait. Prints the seconds to
// the first screen and to each key's screen, and the last screen's title row.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "postview/postview.h"
#include "screenlib/keys.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {

screenlib::Key keyNamed(std::string_view name) {
    namespace scan = screenlib::scan;
    if (name == "End") return screenlib::scanKey(scan::End);
    if (name == "Home") return screenlib::scanKey(scan::Home);
    if (name == "PgDn") return screenlib::scanKey(scan::PgDn);
    if (name == "PgUp") return screenlib::scanKey(scan::PgUp);
    if (name == "Down") return screenlib::scanKey(scan::Down);
    if (name == "Up") return screenlib::scanKey(scan::Up);
    return std::string(name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s QUERY [KEY...]\n", argv[0]);
        return 2;
    }
    screenlib::ScriptedBackend keys;
    screenlib::Machine m(keys);
    postview::Postview p(m, argv[1]);
    using Clock = std::chrono::steady_clock;
    auto step = [&](auto&& go, const char* what) {
        const auto t0 = Clock::now();
        try {
            go();
            std::fprintf(stderr, "postview ended before the screen of %s\n", what);
            return false;
        } catch (const screenlib::ScriptEnd&) {
        }
        std::printf("%s %.4f\n", what, std::chrono::duration<double>(Clock::now() - t0).count());
        return true;
    };
    if (!step([&] { p.run(); }, "first")) return 1;
    for (int i = 2; i < argc; ++i) {
        keys.key(keyNamed(argv[i]));
        if (!step([&] { p.runFrom(p.lastStep()); }, argv[i])) return 1;
    }
    std::printf("title %s\n", m.screen().rowText(1).c_str());
    return 0;
}
