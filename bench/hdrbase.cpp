// Helpers of the header database benchmark.
//   bench_hdrbase generate IMPORT_FILE ROWS_FILE COUNT
//       writes COUNT header records, made by the converter's own record
//       builder from generated " BBS:" header blocks, to IMPORT_FILE (CR LF),
//       and the same rows to ROWS_FILE as tab-separated UTF-8 text (id, then
//       the eight text entries, for the sqlite3 shell); one record in 100,000
//       has the rare word "zeppelin" in its subject. Prints how many have it.
//   bench_hdrbase run COMMAND [ARG...]
//       runs the command, reads its output from a pipe and throws it away
//       (not /dev/null, where grep would stop at the first match), and prints
//       its exit status, the seconds it took and its peak resident set size
//       in KiB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hdrbase/record.h"
#include "messages/header_record.h"
#include "screenlib/host/cp437.h"

namespace {

const std::vector<std::string> kBoards = {"Lantern Hill BBS", "Cedar Hollow", "Riverbend Exchange",
                                          "The Night Owl", "Harbour Lights BBS", "Prairie Node"};
const std::vector<std::string> kConferences = {"Gardeners' Corner", "Town Square", "Ham Radio", "Books",
                                               "Programming", "For Sale", "Cooking", "Genealogy"};
const std::vector<std::string> kFirst = {"Marta", "Tobias", "Ina", "Pavel", "Greta", "Hollis", "Ansel",
                                         "Dora", "Jürgen", "Élodie", "Sam", "Ruth", "Oskar", "Lena"};
const std::vector<std::string> kLast = {"Quayle", "Wren", "Farrow", "Ostrow", "Lindqvist", "Brand", "Marsh",
                                        "Keel", "Müller", "Roux", "Elder", "Park", "Nyberg", "Ode"};

// A vocabulary of 4,096 made-up words of 3 to 9 letters.
std::vector<std::string> vocabulary(std::mt19937& rng) {
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "ba", "di",
                                      "fe", "go", "hu", "ji", "pe", "qua", "ri", "st", "tor", "wen"};
    std::vector<std::string> words;
    std::uniform_int_distribution<int> n(2, 4), s(0, 19);
    while (words.size() < 4096) {
        std::string w;
        for (int k = n(rng); k > 0; --k) w += syllables[s(rng)];
        if (w != "zeppelin") words.push_back(w);
    }
    return words;
}

// PC characters for the UTF-8 letters of the name lists.
std::string pc(const std::string& utf8) { return screenlib::utf8ToCp437(utf8); }

std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

int generate(const char* importPath, const char* rowsPath, long count) {
    std::mt19937 rng(1992);
    const auto words = vocabulary(rng);
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
    std::ofstream imp(importPath, std::ios::binary), rows(rowsPath, std::ios::binary);
    long rare = 0;
    std::string name, board;
    int perFile = 0, fileNo = 0, message = 0;
    for (long i = 0; i < count; ++i) {
        if (perFile == 0) {  // a new saved-messages file of 1 to 40 messages
            perFile = 1 + static_cast<int>(rng() % 40);
            ++fileNo;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%06d.%c%c%c", fileNo % 1000000, 'A' + fileNo % 26, 'A' + fileNo / 26 % 26,
                          'A' + fileNo / 676 % 26);
            name = buf;
            board = kBoards[rng() % kBoards.size()];
            message = static_cast<int>(rng() % 5000);
        }
        --perFile;
        message += 1 + static_cast<int>(rng() % 9);
        // Files are filed one after another over 25 years; a message is up to
        // two weeks older than the file that saved it.
        using namespace std::chrono;
        const year_month_day ymd{sys_days{1985y / January / 1} + days{i * 9000 / count - static_cast<long>(rng() % 14)}};
        char date[32];
        std::snprintf(date, sizeof date, "%02u-%02u-%02d %02d:%02d", static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()) % 100,
                      static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
        std::string subject = words[word(rng)] + " " + words[word(rng)] + " " + words[word(rng)];
        if (i % 100000 == 4711) {
            subject = "zeppelin " + subject;
            ++rare;
        }
        const std::string from = kFirst[rng() % kFirst.size()] + " " + kLast[rng() % kLast.size()];
        const std::string to = rng() % 3 ? "All" : kFirst[rng() % kFirst.size()] + " " + kLast[rng() % kLast.size()];
        const messages::HeaderBlock block = {
            " BBS: " + board,
            "Date: " + padded(date, 16) + std::string(13, ' ') + "Number: " + std::to_string(message),
            "From: " + padded(pc(from), 25) + "     Refer: " + std::to_string(rng() % 2 ? 0 : message - 1),
            "  To: " + pc(to),
            "Subj: " + padded(subject, 25) + "      Conf: " + kConferences[rng() % kConferences.size()],
        };
        const std::string record = messages::headerRecord(name, block, messages::ReaderFormat::Olx);
        imp << record << "\r\n";
        rows << (i + 1);
        for (std::size_t e = 0; e < hdrbase::kFields.size(); ++e) {
            if (hdrbase::kFields[e].textColumn.empty()) continue;
            rows << '\t' << hdrbase::pcText(hdrbase::entryBytes(record, e));
        }
        rows << '\n';
    }
    std::printf("%ld\n", rare);
    return imp && rows ? 0 : 1;
}

int run(char** argv) {
    int out[2];
    if (::pipe(out) != 0) return 1;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execvp(argv[0], argv);
        std::perror(argv[0]);
        std::_Exit(127);
    }
    ::close(out[1]);
    char buf[1 << 16];
    while (::read(out[0], buf, sizeof buf) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d %.3f %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds, usage.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "generate" && argc == 5) return generate(argv[2], argv[3], std::atol(argv[4]));
    if (what == "run" && argc > 2) return run(argv + 2);
    std::fprintf(stderr, "usage: %s generate IMPORT_FILE ROWS_FILE COUNT | run COMMAND [ARG...]\n", argv[0]);
    return 2;
}
