// Benchmark helper for the message search.
//   bench_search generate FILE MEGABYTES   writes a saved-messages file of OLX-style
//                                          messages; prints the last message's number
//   bench_search scan FILE NUMBER          searches FILE for NUMBER as the finder does
//                                          (file 2 through the machine's file layer)
//                                          and prints seconds, lines copied, peak memory
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "finder/postrak.h"
#include "messages/message_scan.h"
#include "screenlib/file_lines.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {

int generate(const char* path, long megabytes) {
    std::ofstream out(path, std::ios::binary);
    const long target = megabytes * 1024L * 1024L;
    long written = 0;
    int number = 0;
    std::string text;
    while (written < target) {
        ++number;
        char num[8];
        // Five digits with leading zeros, so 42 becomes 00042; the remainder keeps the text within
        // num even when the count runs past 99999.
        std::snprintf(num, sizeof num, "%05d", number % 100000);
        text.clear();
        text += "----------------------------------------------------------------------\r\n";
        text += std::string(messages::kBbsMarker) + " THE BENCHMARK BOARD                Conf: GENERAL\r\n";
        std::string numberLine = " Date: 10-15-92 21:07  From: ANN";
        // numberColumn counts from 1, so the text before the number is made one shorter than the
        // column: for column 44, the 32 characters are padded to 43.
        numberLine.resize(messages::numberColumn(messages::ReaderFormat::Olx) - 1, ' ');
        text += numberLine + num + "  To: ALL\r\n";
        text += " Subj: message " + std::string(num) + "                    Refer: none\r\n";
        text += " Read: yes                                 Private: no\r\n";
        for (int i = 0; i < 25; ++i)
            text += "The quick brown fox jumps over the lazy dog, line " + std::to_string(i) + " of the body.\r\n";
        out << text;
        written += static_cast<long>(text.size());
    }
    // From 100000 on the printed digits would repeat those of earlier messages, and a search could
    // stop at the wrong one. The check comes after writing, so the file remains but the exit
    // status is 1.
    if (number >= 100000) {
        std::fprintf(stderr, "too many messages for 5-digit numbers\n");
        return 1;
    }
    // This message stands at the end of the file, so a search from the front has to pass all the
    // others to reach it.
    std::printf("%05d\n", number);
    return out ? 0 : 1;
}

// Counts the lines handed over and keeps none of them, so the copy takes no memory of its own in
// the peak figure. start() sets the count instead of adding to it, so lines covers what came since
// the latest start.
class CountingSink final : public messages::MessageSink {
public:
    void start() override { lines = 1; }
    void line(const std::string&) override { ++lines; }
    void end(const std::string&) override { ++lines; }
    long lines = 0;
};

int scan(const char* path, const char* number) {
    screenlib::ScriptedBackend backend;
    screenlib::Machine m(backend);
    // The clock starts once the machine exists, so the time covers opening, searching and closing
    // the file but not the set-up.
    const auto t0 = std::chrono::steady_clock::now();
    m.open(finder::kExtractedFileNumber, path, screenlib::FileMode::Input);
    // Reads through the machine by file number, so the open above must use the same number and the
    // close must wait until the search is over.
    screenlib::FileLines in(m, finder::kExtractedFileNumber);
    CountingSink out;
    const messages::ScanResult r = messages::findMessage(in, messages::wantedNumber(number), out);
    m.close(finder::kExtractedFileNumber);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("%s %.3f %ld %ld\n", r == messages::ScanResult::Found ? "found" : "not-found", seconds, out.lines,
                ru.ru_maxrss);
    // A number that is not found gives 1, while wrong arguments give 2 in main, so a calling
    // script can tell them apart.
    return r == messages::ScanResult::Found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "generate") return generate(argv[2], std::atol(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "scan") return scan(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_search generate FILE MEGABYTES | scan FILE NUMBER\n");
    return 2;
}
