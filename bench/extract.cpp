// Runs the converter's header extraction, screens included, on one
// saved-messages file without a terminal: pauses pass on a virtual clock and
// every wait for a key gets one.
//   bench_extract SAVED_FILE OUT_DIR [READER]
// Writes OUT_DIR/A4-in.txt and prints the seconds taken and the largest
// resident set size of the process, in KiB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "converter/harvst.h"

namespace {

class BenchBackend : public screenlib::Backend {
public:
    void present(const screenlib::Screen&, int) override {}
    void collectKeys(std::deque<screenlib::Key>& keys) override {
        if (keyPending_) keys.push_back(" ");
        keyPending_ = false;
    }
    bool wait(double seconds, int) override {
        if (seconds < 0)
            keyPending_ = true;
        else
            clock_ += seconds;
        return false;
    }
    double now() override { return clock_; }

private:
    bool keyPending_ = false;
    double clock_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SAVED_FILE OUT_DIR [READER]\n", argv[0]);
        return 2;
    }
    BenchBackend backend;
    screenlib::Machine m(backend);
    converter::Harvst h(m);
    h.s.BGCOLOR = 1;
    h.s.FGCOLOR = 7;
    h.s.HICOLOR = 14;
    h.s.ALARMCOLOR = 12;
    h.s.READER = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 1.0f;
    h.s.DBNAME = "Alpha 4 (v. 1) ";
    h.s.HEADERNAME = "MSGHEAD";
    h.s.SAVEDFILE = argv[1];
    h.s.DBDATAPATH = argv[2];
    h.uniqueName = "921015.LNH";
    h.newPath = argv[1];

    // A failure is reported here rather than on a screen nobody sees.
    m.setErrorHandler([](int number) {
        std::fprintf(stderr, "bench_extract: error %d (%s)\n", number, screenlib::errorMessage(number).c_str());
        std::exit(1);
    });
    const auto start = std::chrono::steady_clock::now();
    m.open(converter::kImportFileNumber, h.s.DBDATAPATH + "\\A4-in.txt", screenlib::FileMode::Output);
    h.runFrom(converter::Step::Extraction);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("extraction %.3f s, peak %ld KiB\n", seconds, usage.ru_maxrss);
    return 0;
}
