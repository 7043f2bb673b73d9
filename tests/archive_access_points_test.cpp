// Random access into deflated members: the points recorded in the one pass
// that hands out the text, every range read from them equal to the text, and
// damaged points or data refused.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/access_points.h"
#include "dostools/common/codecs.h"
#include "support/process.h"
#include "support/test_support.h"

namespace {

using archive::AccessPointOptions;
using archive::IndexingInflater;
using archive::MemberShape;
using archive::ReadStatus;

// Saved messages as the archive holds them, with now and then a run of bytes
// that do not compress (so that deflaters write stored blocks too).
std::string savedMessages(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string text;
    for (int n = 1; text.size() < size; ++n) {
        text += " BBS: Riverbend Exchange   Msg#: " + std::to_string(n) + "\r\n";
        text += "From: Member " + std::to_string(gen() % 5000) + "\r\nSubj: Re: topic " + std::to_string(gen() % 977) +
                "\r\n\r\n";
        for (unsigned line = gen() % 30; line > 0; --line)
            text += "Line " + std::to_string(gen()) + " of the reply about the seed swap and the oven.\r\n";
        if (n % 97 == 0)
            for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char>(gen()));
    }
    text.resize(size);
    return text;
}

std::string zlibDeflated(const std::string& text) {
    std::vector<unsigned char> out(compressBound(text.size()) + 64);
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return {out.begin(), out.end()};
}

std::string chunkDeflated(const std::string& text, std::size_t chunk) {
    std::vector<unsigned char> out;
    EXPECT_TRUE(dostools::deflateWhole(text.data(), text.size(), out, chunk));
    return {out.begin(), out.end()};
}

// One pass as the indexer makes it: odd input pieces, a small output buffer;
// the text handed out must be the member's.
std::string pointsOf(const std::string& data, const std::string& text, AccessPointOptions options) {
    IndexingInflater inflater(options);
    std::string out;
    char buf[5000];
    IndexingInflater::Step step = IndexingInflater::Step::NeedInput;
    for (std::size_t at = 0; step != IndexingInflater::Step::End; at += 7777) {
        EXPECT_LT(at, data.size() + 7777) << "the stream did not end";
        if (at >= data.size() + 7777) return {};
        inflater.input(data.data() + std::min(at, data.size()),
                       std::min<std::size_t>(7777, data.size() - std::min(at, data.size())));
        do {
            std::size_t produced = 0;
            step = inflater.step(buf, sizeof buf, produced);
            out.append(buf, produced);
        } while (step == IndexingInflater::Step::Output);
        EXPECT_NE(step, IndexingInflater::Step::Bad);
        if (step == IndexingInflater::Step::Bad) return {};
    }
    EXPECT_TRUE(out == text) << "the pass handed out other text";
    EXPECT_EQ(inflater.textSize(), text.size());
    EXPECT_EQ(inflater.compressedUsed(), data.size());
    return inflater.points();
}

// The member's data in memory as a source, counting where it was read.
struct MemorySource {
    std::string data;
    std::uint64_t lowest = UINT64_MAX;
    archive::CompressedSource source() {
        return [this](std::uint64_t offset, void* into, std::size_t size) -> ssize_t {
            lowest = std::min(lowest, offset);
            if (offset >= data.size()) return 0;
            const std::size_t n = std::min<std::size_t>(size, data.size() - offset);
            std::memcpy(into, data.data() + offset, n);
            return static_cast<ssize_t>(n);
        };
    }
};

// Ranges that matter: at, before and after every point, at the start, at the
// very end, zero lengths, the whole text, and random ones.
std::vector<std::pair<std::uint64_t, std::size_t>> rangesOf(const std::string& text,
                                                            const std::vector<archive::AccessPoint>& points) {
    const std::uint64_t size = text.size();
    std::vector<std::pair<std::uint64_t, std::size_t>> ranges = {
        {0, 0}, {0, 1}, {0, 4096}, {size, 0}, {size - 1, 1}, {size - 4096, 4096}, {0, size}, {size / 2, 0}};
    for (const auto& p : points)
        for (std::uint64_t o : {p.textOffset - 1, p.textOffset, p.textOffset + 1})
            if (o < size) ranges.push_back({o, std::min<std::uint64_t>(3, size - o)});
    for (std::size_t i = 0; i + 1 < points.size(); i += 3)  // across a point to the next but one
        ranges.push_back({points[i].textOffset - 100,
                          std::min<std::uint64_t>(size - points[i].textOffset + 100,
                                                  2 * (points[i + 1].textOffset - points[i].textOffset))});
    std::mt19937 gen(11);
    for (int i = 0; i < 60; ++i) {
        const std::uint64_t o = gen() % (size + 1);
        ranges.push_back({o, std::min<std::uint64_t>(gen() % 300000, size - o)});
    }
    return ranges;
}

// Every range read through the points equals the text, and starts from the
// last point at or before it (so that at most one spacing is inflated unseen).
void expectEveryRange(const std::string& data, const std::string& text, const std::string& points,
                      bool stored = false) {
    const MemberShape shape{static_cast<std::uint16_t>(stored ? 0 : 8), data.size(), text.size()};
    const auto table = archive::pointsTable(points, shape);
    ASSERT_TRUE(table.has_value());
    MemorySource memory{data};
    for (const auto& [offset, length] : rangesOf(text, *table)) {
        SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length));
        memory.lowest = UINT64_MAX;
        std::string out = "old";
        ASSERT_EQ(archive::readRange(memory.source(), shape, points, offset, length, out), ReadStatus::Ok);
        ASSERT_TRUE(out == text.substr(offset, length)) << "other bytes than the text";
        if (length == 0 || table->empty()) continue;
        auto after = std::upper_bound(table->begin(), table->end(), offset,
                                      [](std::uint64_t o, const archive::AccessPoint& p) { return o < p.textOffset; });
        const std::uint64_t from = after == table->begin() ? 0 : (after - 1)->inputOffset - 1;
        EXPECT_GE(memory.lowest, from) << "read from further back than the point before the range";
    }
}

// The windows go to a scratch file once more than options.heldWindows of them
// are held: the blob is the same wherever they waited, and where the file
// cannot take them (here a file size limit that cuts a write short, then
// refuses the next) the rest stay in memory and the blob is still the same.
void expectTheSameWhereverTheWindowsWait(const std::string& data, const std::string& text, std::uint64_t spacing,
                                         const std::string& points) {
    ASSERT_EQ(pointsOf(data, text, {spacing, 0, SIZE_MAX}), points);
    for (const std::size_t heldWindows : {std::size_t{1}, std::size_t{20'000}, points.size() / 2})
        EXPECT_TRUE(pointsOf(data, text, {spacing, 0, heldWindows}) == points) << heldWindows << " held";

    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 30'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string cut = pointsOf(data, text, {spacing, 0, 12'000});
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(cut == points) << "with the scratch file cut short";
}

TEST(AccessPoints, EveryRangeOfADeflatedMemberIsItsText) {
    const std::string text = savedMessages(6u << 20, 1);
    struct Case {
        const char* what;
        std::string data;
        std::uint64_t spacing;
    };
    const Case cases[] = {
        {"zlib, a point a 64 KiB", zlibDeflated(text), 64 << 10},
        // Chunks of 64 KiB joined, each ending with an empty stored block; a
        // point at every block boundary, so also before each empty block.
        {"chunks joined, a point at every block", chunkDeflated(text, 64 << 10), 1},
        {"chunks joined, a point a 100 KiB", chunkDeflated(text, 64 << 10), 100 << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string points = pointsOf(c.data, text, {c.spacing, 0});
        const auto table = archive::pointsTable(points, {8, c.data.size(), text.size()});
        ASSERT_TRUE(table.has_value());
        EXPECT_GE(table->size(), text.size() / std::max<std::uint64_t>(c.spacing, 256 << 10) / 2);
        expectEveryRange(c.data, text, points);
        expectTheSameWhereverTheWindowsWait(c.data, text, c.spacing, points);
    }
}

TEST(AccessPoints, SmallMembersGetNoPointsAndAreInflatedFromTheStart) {
    const std::string text = savedMessages(3u << 20, 2);
    const std::string data = zlibDeflated(text);
    EXPECT_EQ(pointsOf(data, text, {}), "");  // below kAccessPointThreshold
    expectEveryRange(data, text, "");
    // A stream that ends where the text does not: refused, as is a cut one.
    std::string out;
    MemorySource memory{data};
    EXPECT_EQ(archive::readRange(memory.source(), {8, data.size(), text.size() + 10}, "", text.size(), 10, out),
              ReadStatus::BadData);
    memory.data.resize(data.size() / 2);
    EXPECT_EQ(archive::readRange(memory.source(), {8, data.size(), text.size()}, "", text.size() - 10, 10, out),
              ReadStatus::BadData);
    EXPECT_EQ(out, "");
}

// Members made by the archivers themselves, read through the archive file.
class ArchiverMembers : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;

    struct Member {
        MemberShape shape;
        std::uint64_t dataStart = 0;
        std::string data;
    };

    Member memberOf(const std::string& archivePath) {
        int error = 0;
        zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
        EXPECT_NE(za, nullptr);
        Member m;
        if (!za) return m;
        zip_stat_t st;
        zip_stat_init(&st);
        EXPECT_EQ(zip_stat_index(za, 0, 0, &st), 0);
        m.shape = {st.comp_method, st.comp_size, st.size};
        zip_file_t* f = zip_fopen_index(za, 0, ZIP_FL_COMPRESSED);
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) m.data.append(buf, static_cast<std::size_t>(n));
        zip_fclose(f);
        zip_close(za);
        // The data follow the local header, its name and its extra field.
        const std::string head = testsupport::readFile(archivePath).substr(0, 30);
        const auto le16 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(head[at])) |
                   static_cast<unsigned>(static_cast<unsigned char>(head[at + 1])) << 8;
        };
        m.dataStart = 30 + le16(26) + le16(28);
        return m;
    }
};

TEST_F(ArchiverMembers, PkzipAndZipMembersReadThroughTheArchiveFile) {
    // Larger than pkzip's chunks, so that its member holds joins.
    const std::string text = savedMessages(20u << 20, 3);
    testsupport::writeFile(scratch / "921015.LNH", text);
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::uint16_t method;
    };
    const Case cases[] = {
        {"pkzip", {"pkzip"}, 8},
        {"zip -6", {"zip", "-q", "-6"}, 8},
        {"zip -0", {"zip", "-q", "-0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(scratch / "MSGS.ZIP");
        auto argv = c.argv;
        argv.insert(argv.end(), {"MSGS.ZIP", "921015.LNH"});
        const auto made =
            argv[0] == "pkzip" ? testsupport::runTool("pkzip", {argv.begin() + 1, argv.end()}) : testsupport::run(argv);
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        const Member m = memberOf((scratch / "MSGS.ZIP").string());
        ASSERT_EQ(m.shape.method, c.method);
        ASSERT_EQ(m.shape.size, text.size());
        // The indexer's defaults: a point a MiB, past 4 MiB.
        const std::string points = c.method == 8 ? pointsOf(m.data, text, {}) : "";
        if (c.method == 8) {
            const auto table = archive::pointsTable(points, m.shape);
            ASSERT_TRUE(table.has_value());
            EXPECT_GE(table->size(), 15u);
        }
        expectEveryRange(m.data, text, points, c.method == 0);

        const int fd = ::open((scratch / "MSGS.ZIP").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::string out;
        for (std::uint64_t offset : {std::uint64_t{0}, text.size() / 3, text.size() - 4096}) {
            ASSERT_EQ(archive::readRange(archive::fileSource(fd, m.dataStart), m.shape, points, offset, 4096, out),
                      ReadStatus::Ok);
            EXPECT_TRUE(out == text.substr(offset, 4096));
        }
        ::close(fd);
    }
}

// A member of 2 MiB with a point about every 128 KiB, for the refusals.
struct SmallMember {
    std::string text, data, points;
    MemberShape shape;
    std::vector<archive::AccessPoint> table;

    explicit SmallMember(unsigned seed)
        : text(savedMessages(2u << 20, seed)),
          data(zlibDeflated(text)),
          points(pointsOf(data, text, {128 << 10, 0})),
          shape{8, data.size(), text.size()},
          table(archive::pointsTable(points, shape).value_or(std::vector<archive::AccessPoint>{})) {}
};

TEST(AccessPoints, DamagedPointsAreRefused) {
    const SmallMember member(4);
    const auto& [text, data, points, shape, table] = member;
    ASSERT_GE(table.size(), 8u);
    MemorySource memory{data};
    std::string out;
    const auto refused = [&](const std::string& blob, const MemberShape& s, std::uint64_t offset) {
        return archive::readRange(memory.source(), s, blob, offset, 100, out) == ReadStatus::BadPoints && out.empty();
    };

    // The blob's layout is a stored format: a header of 28 bytes, 27 bytes a
    // point (the deflated window's size at 19), a CRC, then the windows.
    const std::size_t windowsStart = 28 + table.size() * 27 + 4;
    std::vector<std::size_t> windowEnds;
    std::size_t end = windowsStart;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint32_t packed = 0;
        std::memcpy(&packed, points.data() + 28 + i * 27 + 19, 4);
        windowEnds.push_back(end += packed);
    }
    ASSERT_EQ(end, points.size());

    // A byte changed anywhere: in the header or table, every read is refused;
    // in a window, a read from that point. Windows sampled, the rest whole.
    for (std::size_t at = 0; at < points.size(); at += at < windowsStart ? 1 : 37) {
        std::string damaged = points;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        std::uint64_t offset = text.size() - 100;
        if (at >= windowsStart)
            offset =
                table[std::upper_bound(windowEnds.begin(), windowEnds.end(), at) - windowEnds.begin()].textOffset;
        EXPECT_TRUE(refused(damaged, shape, offset)) << "byte " << at << " changed";
    }
    // Cut short, lengthened, or of another member or method.
    for (std::size_t size : {std::size_t{3}, std::size_t{27}, windowsStart - 1, windowsStart, points.size() - 1})
        EXPECT_TRUE(refused(points.substr(0, size), shape, 0)) << "cut to " << size;
    EXPECT_TRUE(refused(points + "x", shape, 0));
    EXPECT_TRUE(refused(points, {8, data.size(), text.size() + 1}, 0));
    EXPECT_TRUE(refused(points, {8, data.size() - 1, text.size()}, 0));
    EXPECT_TRUE(refused(points, {0, text.size(), text.size()}, 0));
    EXPECT_EQ(archive::pointsTable(points.substr(1), shape), std::nullopt);
    // A blob kept elsewhere that cannot be read.
    const archive::PointsSource unreadable{points.size(), [](std::uint64_t, void*, std::size_t) { return false; }};
    EXPECT_EQ(archive::readRange(memory.source(), shape, unreadable, 0, 1, out), ReadStatus::ReadFailed);
}

TEST(AccessPoints, DamagedOrUnreadableDataAreRefused) {
    const SmallMember member(5);
    const auto& [text, data, points, shape, table] = member;
    ASSERT_GE(table.size(), 4u);
    const archive::AccessPoint& p = table[2];
    std::string out = "old";

    // Bytes that are no deflate block where the point's block starts.
    for (char fill : {'\xff', '\0'}) {
        MemorySource memory{data};
        std::fill_n(memory.data.begin() + static_cast<std::ptrdiff_t>(p.inputOffset), 64, fill);
        EXPECT_EQ(archive::readRange(memory.source(), shape, points, p.textOffset, 10, out), ReadStatus::BadData);
        EXPECT_EQ(out, "");
    }
    // Data cut short after the point, and a source that fails.
    MemorySource cut{data.substr(0, p.inputOffset + 100)};
    EXPECT_EQ(archive::readRange(cut.source(), shape, points, p.textOffset, 100000, out), ReadStatus::BadData);
    const archive::CompressedSource failing = [](std::uint64_t, void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(archive::readRange(failing, shape, points, p.textOffset, 10, out), ReadStatus::ReadFailed);
    EXPECT_EQ(archive::readRange(failing, {0, 10, 10}, "", 0, 10, out), ReadStatus::ReadFailed);

    // Places outside the text, methods other than stored or deflated, a stored
    // member whose sizes differ or whose data are cut.
    MemorySource memory{data};
    EXPECT_EQ(archive::readRange(memory.source(), shape, points, text.size() + 1, 0, out), ReadStatus::OutOfRange);
    EXPECT_EQ(archive::readRange(memory.source(), shape, points, text.size() - 5, 6, out), ReadStatus::OutOfRange);
    EXPECT_EQ(archive::readRange(memory.source(), shape, points, 1, SIZE_MAX, out), ReadStatus::OutOfRange);
    EXPECT_EQ(archive::readRange(memory.source(), {12, data.size(), text.size()}, "", 0, 1, out),
              ReadStatus::UnknownMethod);
    EXPECT_EQ(archive::readRange(memory.source(), {0, data.size(), data.size() + 1}, "", 0, 1, out),
              ReadStatus::BadData);
    EXPECT_EQ(archive::readRange(memory.source(), {0, data.size() + 1, data.size() + 1}, "", data.size() - 1, 2, out),
              ReadStatus::BadData);

    // A stream that is no deflate data gives no points to the pass.
    IndexingInflater inflater({1, 0});
    const std::string junk(1000, '\xff');
    inflater.input(junk.data(), junk.size());
    char buf[100];
    std::size_t produced = 0;
    EXPECT_EQ(inflater.step(buf, sizeof buf, produced), IndexingInflater::Step::Bad);
    EXPECT_EQ(inflater.points(), "");
}

}  // namespace
