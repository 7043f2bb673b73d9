// Random access into a large deflated member made by pkzip: reading its last
// 4 KiB from its access points (a whole process, as a command that shows one
// message is) against unzip -p of the member to /dev/null, medians of paired
// runs; with it the one pass that inflates the member and records the points
// against a plain zlib inflate, and the blob's size.
//   bench_access_points DIR MB RUNS        makes DIR/MESSAGES.TXT of MB MiB and
//                                          DIR/M.ZIP with pkzip, measures, reports
//   bench_access_points --read ARCHIVE POINTS  one reading of the last 4 KiB of
//                                          the archive's first member to standard output
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/access_points.h"
#include "screenlib/host/io.h"

namespace {

// The steady clock is not moved by changes of the system time, so the difference of two calls is a
// true interval; one value alone means nothing.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_access_points: %s\n", what);
    std::exit(1);
}

constexpr std::size_t kPiece = 256 * 1024;

extern "C" char** environ;

// The wall time of a whole process, its output dropped; fails the bench when it fails.
double processSeconds(std::vector<std::string> args) {
    // These pointers lead into the strings of args, so args must stay unchanged until the child
    // has been started.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double t0 = now();
    pid_t pid = 0;
    int status = 0;
    // posix_spawnp returns an error number rather than -1, so anything but 0 is a failure. The
    // tests run left to right: status is looked at only once waitpid has filled it for this child.
    // Death by a signal counts as failure too.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(("cannot run " + args[0]).c_str());
    const double t = now() - t0;
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

// Sorts its own copy. With an even count it takes the upper of the two middle values: of 4 sorted
// times, v[2]. The list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Saved messages of a busy board: a header block, a few lines of reply.
void writeMessages(const std::string& path, std::uint64_t size) {
    static const char* const words[] = {"the",   "seed",   "swap",    "bread", "oven", "modem", "board", "reply",
                                        "about", "number", "message", "sysop", "echo", "area",  "night", "call"};
    // The fixed seed lets repeated runs of one build work on the same text.
    std::mt19937 gen(19);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write the messages");
    std::string block;
    // The size is checked between messages only, so the file ends with a whole message and may
    // pass size by less than one block.
    for (std::uint64_t written = 0, n = 1; written < size; ++n) {
        block = " BBS: BOARD" + std::to_string(gen() % 500) + "  Msg #" + std::to_string(n) + "\r\n From: USER " +
                std::to_string(gen() % 1000) + "   To: ALL\r\n Subj: Re: topic " + std::to_string(gen() % 333) + "\r\n";
        for (unsigned line = 2 + gen() % 6; line > 0; --line) {
            for (unsigned w = 4 + gen() % 9; w > 0; --w) (block += words[gen() % 16]) += ' ';
            block += std::to_string(gen() % 100000) + "\r\n";
        }
        block += "\r\n";
        std::fwrite(block.data(), 1, block.size(), f);
        written += block.size();
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: bench_access_points DIR MB RUNS | --read ARCHIVE POINTS");
    const bool readOnly = std::string(argv[1]) == "--read";
    // The link names the running binary whatever the current directory is; pkzip is looked for
    // beside it, and the timed readings start it again.
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::string dir = argv[1];
    const std::string archivePath = readOnly ? argv[2] : dir + "/M.ZIP";
    const std::string pointsPath = readOnly ? argv[3] : dir + "/POINTS";
    // atoi gives 0 for text that is no number; the floor of 1 keeps the lists given to median from
    // being empty.
    const int runs = readOnly ? 1 : std::max(1, std::atoi(argv[3]));
    if (!readOnly) {
        writeMessages(dir + "/MESSAGES.TXT", std::strtoull(argv[2], nullptr, 10) << 20);
        // An archive left by an earlier run goes first, so that member 0 below is the text just
        // written; a missing file is no error here.
        std::filesystem::remove(archivePath);
        processSeconds({(self.parent_path() / "pkzip").string(), archivePath, dir + "/MESSAGES.TXT"});
        std::filesystem::remove(dir + "/MESSAGES.TXT");
    }
    int error = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!za) fail("cannot open the archive");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, 0, 0, &st) != 0 || st.comp_method != ZIP_CM_DEFLATE) fail("no deflated first member");
    const archive::MemberShape shape{8, st.comp_size, st.size};
    zip_close(za);

    const int fd = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
    unsigned char head[30];
    if (fd < 0 || screenlib::io::readAt(fd, head, 30, 0) != 30) fail("cannot read the local header");
    // The data follows the 30 fixed bytes, the name and the extra field, whose lengths stand low
    // byte first at 26 and 28. A 12-byte name without an extra field gives 42. The header is read
    // at offset 0, so the member must be the one that begins the archive.
    const std::uint64_t dataStart = 30u + (head[26] | head[27] << 8) + (head[28] | head[29] << 8);

    if (readOnly) {
        // The blob read in parts from its file, as from a database column.
        const int pointsFd = ::open(pointsPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (pointsFd < 0) fail("cannot open the points");
        const archive::PointsSource points{static_cast<std::uint64_t>(::lseek(pointsFd, 0, SEEK_END)),
                                           [pointsFd](std::uint64_t offset, void* into, std::size_t size) {
                                               // A short read counts as a failure, since the caller
                                               // asked for exactly size bytes.
                                               return screenlib::io::readAt(pointsFd, into, size,
                                                                            static_cast<off_t>(offset)) ==
                                                      static_cast<ssize_t>(size);
                                           }};
        std::string got;
        if (archive::readRange(archive::fileSource(fd, dataStart), shape, points, shape.size - 4096, 4096, got) !=
            archive::ReadStatus::Ok)
            fail("the last 4 KiB cannot be read");
        // The exit status is how processSeconds in the parent process learns of a failed reading.
        return screenlib::io::writeAll(1, got) == 0 ? 0 : 1;
    }

    std::vector<unsigned char> in(kPiece), out(kPiece);
    std::string tail;
    // The pass with points.
    double t0 = now();
    archive::IndexingInflater inflater;
    archive::IndexingInflater::Step step = archive::IndexingInflater::Step::NeedInput;
    for (std::uint64_t at = 0; at < shape.compressedSize && step != archive::IndexingInflater::Step::End;) {
        const ssize_t n =
            screenlib::io::readAt(fd, in.data(), std::min<std::uint64_t>(kPiece, shape.compressedSize - at),
                                  static_cast<off_t>(dataStart + at));
        if (n <= 0) fail("cannot read the member");
        at += static_cast<std::uint64_t>(n);
        inflater.input(in.data(), static_cast<std::size_t>(n));
        // One piece of input can fill the output buffer several times, so it is drained before the
        // next read replaces it.
        do {
            std::size_t produced = 0;
            step = inflater.step(out.data(), out.size(), produced);
            tail.append(reinterpret_cast<char*>(out.data()), produced);
            // Trimming only beyond 512 KiB keeps memory bounded without moving bytes at every
            // step. With full buffers the tail grows to 256, 512, then 768 KiB, and is cut to its
            // last 4096 bytes.
            if (tail.size() > 2 * kPiece) tail.erase(0, tail.size() - 4096);
        } while (step == archive::IndexingInflater::Step::Output);
        if (step == archive::IndexingInflater::Step::Bad) fail("the member is damaged");
    }
    // The loop also stops when the compressed bytes run out, so the end mark and the size from the
    // archive's directory are both checked.
    if (step != archive::IndexingInflater::Step::End || inflater.textSize() != shape.size)
        fail("the member is cut short");
    // Building the blob belongs to the timed pass.
    const std::string points = inflater.points();
    const double pass = now() - t0;
    tail.erase(0, tail.size() - 4096);

    // The same inflate without points.
    t0 = now();
    z_stream z{};
    // Negative window bits mean raw deflate data, without the zlib header and checksum, as zip
    // members are stored; 15 is the 32 KiB window.
    inflateInit2(&z, -15);
    int r = Z_OK;
    for (std::uint64_t at = 0; at < shape.compressedSize && r != Z_STREAM_END;) {
        const ssize_t n =
            screenlib::io::readAt(fd, in.data(), std::min<std::uint64_t>(kPiece, shape.compressedSize - at),
                                  static_cast<off_t>(dataStart + at));
        if (n <= 0) fail("cannot read the member");
        at += static_cast<std::uint64_t>(n);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer may leave more text pending, so inflate is called again. If nothing
        // was pending it returns Z_BUF_ERROR, which ends this loop but not the outer one.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            r = inflate(&z, Z_NO_FLUSH);
        } while (r == Z_OK && z.avail_out == 0);
    }
    inflateEnd(&z);
    const double plain = now() - t0;

    // The last 4 KiB, from the points (the blob checked each time).
    std::vector<double> reads;
    std::string got;
    // An odd count gives a true middle value, the 11th of the sorted times.
    for (int i = 0; i < 21; ++i) {
        t0 = now();
        const auto status =
            archive::readRange(archive::fileSource(fd, dataStart), shape, points, shape.size - 4096, 4096, got);
        reads.push_back(now() - t0);
        // The comparison with the tail kept by the first pass comes after the clock is read, so it
        // does not add to the time.
        if (status != archive::ReadStatus::Ok || got != tail) fail("the last 4 KiB read wrong");
    }
    // The --read processes below open this file, so it must be written and closed before they
    // start.
    if (FILE* f = std::fopen(pointsPath.c_str(), "wb")) {
        std::fwrite(points.data(), 1, points.size(), f);
        std::fclose(f);
    }
    const auto table = archive::pointsTable(points, shape);
    ::close(fd);

    std::vector<double> ours, theirs;
    // The two commands take turns, so a slow spell of the machine falls on both sides.
    for (int i = 0; i < runs; ++i) {
        ours.push_back(processSeconds({self.string(), "--read", archivePath, pointsPath}));
        theirs.push_back(processSeconds({"unzip", "-p", archivePath, "MESSAGES.TXT"}));
    }
    const double a = median(ours), b = median(theirs);
    std::printf("%s MiB member (%zu points, blob %zu bytes: %.2f%% of the text), medians of %d paired runs:\n", argv[2],
                table ? table->size() : 0, points.size(),
                100.0 * static_cast<double>(points.size()) / static_cast<double>(shape.size), runs);
    std::printf(
        "  last 4 KiB from the points, a process / unzip -p to /dev/null: %.4f s / %.4f s = %.4f (at most 0.005)\n", a,
        b, a / b);
    std::printf("  the reading alone, in-process: %.4f s\n", median(reads));
    std::printf("  the pass recording the points / a plain zlib inflate: %.3f s / %.3f s = %.2f\n", pass, plain,
                pass / plain);
    return 0;
}
