// The direct reading of an archive's directory, which pkunzip uses to find
// members named without wildcards: it takes the archives that archivers write
// and reads them as libzip does, declines every other kind, and pkunzip
// unpacks through it exactly what it unpacks through libzip.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <map>

#include "archive/central_directory.h"
#include "archive/member_text.h"
#include "archive/zip_reader.h"
#include "dostools/common/zip_support.h"
#include "dostools_archive_support.h"

namespace {

using namespace archivetest;
using archive::CentralDirectory;
using archive::DirectoryEntry;
using testsupport::readFile;
using testsupport::writeFile;

class DirectLookUp : public ::testing::Test {
protected:
    DirectLookUp() {
        fsys::create_directories(scratch / "src" / "SUB");
        writeFile(scratch / "src" / "ONE.TXT", "the one member asked for\r\n");
        std::string two;
        for (int i = 0; i < 400; ++i) two += "line " + std::to_string(i) + " of the second member\r\n";
        writeFile(scratch / "src" / "SUB" / "TWO.TXT", two);
        setMtime(scratch / "src" / "ONE.TXT", 1600000003);  // an odd second: only the extended field holds it
        setMtime(scratch / "src" / "SUB" / "TWO.TXT", 1500000000);
    }

    // An archive `name` made in src/ by the command `argv` ("zip" or our "pkzip" first).
    fsys::path made(const std::string& name, std::vector<std::string> argv, const std::string& input = "") {
        if (argv.front() == "pkzip") argv.front() = (testsupport::toolsDir() / "pkzip").string();
        RunResult r = run(argv, RunOptions().cwd(scratch / "src").input(input));
        EXPECT_EQ(r.status, 0) << r.err;
        return scratch / "src" / name;
    }

    // The archives that everyday tools write, each with what it shows.
    std::map<std::string, fsys::path> everydayArchives() {
        std::map<std::string, fsys::path> a;
        a["zip, extended times"] = made("ut.zip", {"zip", "-q", "ut.zip", "ONE.TXT", "SUB/TWO.TXT"});
        a["zip -X, DOS times"] = made("dos.zip", {"zip", "-q", "-X", "dos.zip", "ONE.TXT", "SUB/TWO.TXT"});
        a["zip -0, stored"] = made("stored.zip", {"zip", "-q", "-0", "stored.zip", "ONE.TXT", "SUB/TWO.TXT"});
        a["zip -r, directories"] = made("tree.zip", {"zip", "-q", "-r", "tree.zip", "SUB", "ONE.TXT"});
        a["pkzip"] = made("pk.zip", {"pkzip", "pk.zip", "ONE.TXT", "SUB\\TWO.TXT"});
        a["zip -z, a comment"] = made("comment.zip", {"zip", "-q", "-z", "comment.zip", "ONE.TXT"}, "an archive comment\n");
        writeStoredZip(scratch / "hand.zip", {{"DOS.TXT", "made on DOS", 0}, {"LINK", "ONE.TXT", 0120777},
                                              {"DIR/", "", 040755}, {"ONE.TXT", "x"}, {"one.txt ", "y"},
                                              {"A/../B.TXT", "z"}, {"-X.TXT", "w"}});
        a["hand-made, DOS and Unix entries"] = scratch / "hand.zip";
        writeStoredZip(scratch / "empty.zip", {});
        a["empty"] = scratch / "empty.zip";
        // A directory far larger than one read of it, with entries across
        // the reads' bounds and one entry larger than a read.
        std::vector<Entry> many;
        for (int i = 0; i < 3000; ++i) many.push_back({"MESSAGES/BOARD" + std::to_string(i % 7) + "/M" + std::to_string(i) + ".TXT", "x"});
        std::string wide = "\xfe\xca";  // one field of an unknown kind, 65000 bytes long
        wide += static_cast<char>(65000 & 0xff);
        wide += static_cast<char>(65000 >> 8);
        wide += std::string(65000, 'w');
        many.insert(many.begin() + 1500, Entry{std::string(2000, 'N'), "wide", 0100644, wide});
        writeStoredZip(scratch / "many.zip", many);
        a["3001 entries, one of them 67 KB"] = scratch / "many.zip";
        return a;
    }

    testsupport::ScratchDir scratch;
};

// An entry with its own copies of the bytes its views show.
struct KeptEntry {
    DirectoryEntry entry;
    std::string name, extra;
};

// Reads `archive` directly; false when the reader declines it.
bool readDirectly(const fsys::path& archive, std::vector<KeptEntry>& entries, CentralDirectory& directory, int& fd) {
    fd = ::open(archive.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    return directory.read(fd, [&](const DirectoryEntry& e) {
        entries.push_back({e, std::string(e.name), std::string(e.extra)});
    });
}

TEST_F(DirectLookUp, EverydayArchivesAreTakenAndReadAsLibzipReadsThem) {
    for (const auto& [what, archive] : everydayArchives()) {
        SCOPED_TRACE(what);
        CentralDirectory directory;
        std::vector<KeptEntry> entries;
        int fd = -1;
        ASSERT_TRUE(readDirectly(archive, entries, directory, fd));
        int error = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
        ASSERT_NE(za, nullptr);
        ASSERT_EQ(zip_get_num_entries(za, 0), static_cast<zip_int64_t>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            DirectoryEntry e = entries[i].entry;
            e.name = entries[i].name;
            e.extra = entries[i].extra;
            e.comment = {};
            SCOPED_TRACE(entries[i].name);
            EXPECT_EQ(zip_get_name(za, i, ZIP_FL_ENC_RAW), e.name);
            zip_stat_t st;
            ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
            EXPECT_EQ(st.comp_method, e.method);
            EXPECT_EQ(st.size, e.size);
            EXPECT_EQ(st.comp_size, e.compressedSize);
            EXPECT_EQ(st.crc, e.crc);
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            ASSERT_EQ(zip_file_get_external_attributes(za, i, 0, &opsys, &attributes), 0);
            EXPECT_EQ(opsys, e.madeBy >> 8);
            EXPECT_EQ(attributes, e.externalAttributes);
            archive::MemberData data;
            ASSERT_TRUE(directory.locate(fd, e, data));
            bool exact = false;
            EXPECT_EQ(archive::entryTime(e, data.localExtra), dostools::memberTime(za, i, exact));
        }
        zip_discard(za);
        // The unpacker's view of every member's name, from the direct reading as from libzip's.
        const auto members = archive::readMembers(fd);
        ASSERT_TRUE(members);
        const auto direct = archive::memberNames(*members);
        const auto full = archive::ZipReader(archive.string()).memberNames();
        ASSERT_EQ(direct.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            SCOPED_TRACE(full[i].stored);
            EXPECT_EQ(direct[i].stored, full[i].stored);
            EXPECT_EQ(direct[i].directory, full[i].directory);
            EXPECT_EQ(direct[i].refusal, full[i].refusal);
            EXPECT_EQ(direct[i].key, full[i].key);
            EXPECT_EQ(direct[i].unpacked, full[i].unpacked);
        }
        ::close(fd);
    }
}

// Archives of another kind, or damaged ones, are left to libzip.
TEST_F(DirectLookUp, WhatIsNotPlainIsDeclined) {
    const std::string good = readFile(made("ut.zip", {"zip", "-q", "ut.zip", "ONE.TXT", "SUB/TWO.TXT"}));
    const std::size_t end = good.rfind("PK\x05\x06");
    auto withComment = [&](const std::string& comment) {
        std::string z = good.substr(0, end + 20);
        z.push_back(static_cast<char>(comment.size()));
        z.push_back(0);
        return z + comment;
    };
    std::string utf8 = good;  // a name said to be UTF-8 that is not ASCII
    const std::size_t central = utf8.find("PK\x01\x02");
    utf8[central + 9] = static_cast<char>(utf8[central + 9] | 0x08);
    utf8[central + 46] = static_cast<char>(0xC3);
    std::string overlap = good;  // the directory overruns the end record by a byte
    overlap[end + 12] = static_cast<char>(overlap[end + 12] + 1);
    std::string miscounted = good;
    miscounted[end + 8] = miscounted[end + 10] = 3;

    const std::map<std::string, std::string> cases = {
        {"ZIP64", readFile(made("z64.zip", {"zip", "-q", "-fz", "z64.zip", "ONE.TXT"}))},
        {"two end records", withComment("PK\x05\x06 in the comment")},
        {"comment longer than the rest", withComment("abc").substr(0, end + 24)},
        {"cut short", good.substr(0, good.size() / 2)},
        {"bytes between directory and end record", good.substr(0, end) + "junk" + good.substr(end)},
        {"a UTF-8 name that is not ASCII", utf8},
        {"directory overruns the end record", overlap},
        {"wrong number of entries", miscounted},
        {"no archive", "just some text\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeFile(scratch / "case.zip", bytes);
        CentralDirectory directory;
        std::vector<KeptEntry> entries;
        int fd = -1;
        EXPECT_FALSE(readDirectly(scratch / "case.zip", entries, directory, fd));
        ::close(fd);
    }
}

// What pkunzip leaves in its output directory: each file's content and time.
std::map<std::string, std::pair<std::string, std::time_t>> outputOf(const fsys::path& dir) {
    std::map<std::string, std::pair<std::string, std::time_t>> files;
    for (const std::string& name : treeOf(dir)) files[name] = {readFile(dir / name), mtimeOf(dir / name)};
    return files;
}

// A plain name is looked up directly; the same name with its last letter as
// a wildcard goes through libzip. Both must give the same files, times,
// messages and status, whatever the archive holds.
TEST_F(DirectLookUp, PlainNamesUnpackWhatTheFullReadingUnpacks) {
    auto archives = everydayArchives();
    writeStoredZip(scratch / "hostile.zip", {{"../EVIL.TXT", "x"}, {"LINK.TXT", "../x", 0120777},
                                             {"A.TXT", "first"}, {"SUB/a.txt", "second, same name"},
                                             {"ODD/", "", 040755}});
    std::string damaged = readFile(archives["zip -X, DOS times"]);
    damaged[damaged.find("PK\x01\x02") + 16] ^= 0x5a;  // ONE.TXT's CRC in its central header
    writeFile(scratch / "damaged.zip", damaged);

    struct Case {
        fsys::path archive;
        std::string name;
        bool overwrite = true;
        std::string existing;  // a file already in the output directory
    };
    const Case cases[] = {
        {archives["zip, extended times"], "ONE.TXT", true, ""},
        {archives["zip, extended times"], "two.txt", true, ""},  // its last name, in another case
        {archives["zip -X, DOS times"], "ONE.TXT", true, ""},
        {archives["zip -0, stored"], "SUB/TWO.TXT", true, ""},
        {archives["zip -r, directories"], "SUB\\TWO.TXT", true, ""},
        {archives["pkzip"], "TWO.TXT", true, ""},
        {archives["zip -z, a comment"], "ONE.TXT", true, ""},
        {archives["hand-made, DOS and Unix entries"], "DOS.TXT", true, ""},
        {archives["hand-made, DOS and Unix entries"], "LINK", true, ""},
        {archives["zip, extended times"], "ABSENT.TXT", true, ""},
        {archives["zip, extended times"], "ONE.TXT", false, "one.txt"},
        {scratch / "hostile.zip", "EVIL.TXT", true, ""},
        {scratch / "hostile.zip", "LINK.TXT", true, ""},
        {scratch / "hostile.zip", "A.TXT", true, ""},
        {scratch / "damaged.zip", "ONE.TXT", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive.filename().string() + " " + c.name);
        std::string wild = c.name;
        wild.back() = '?';
        RunResult runs[2];
        std::map<std::string, std::pair<std::string, std::time_t>> files[2];
        for (int k = 0; k < 2; ++k) {
            fsys::remove_all(scratch / "out");
            fsys::create_directories(scratch / "out");
            if (!c.existing.empty()) writeFile(scratch / "out" / c.existing, "old");
            std::vector<std::string> args = {c.archive.string(), "out/", k == 0 ? c.name : wild};
            if (c.overwrite) args.push_back("-o");
            runs[k] = runTool("pkunzip", args, RunOptions().input("n\n"));
            files[k] = outputOf(scratch / "out");
        }
        const std::string quotedWild = "'" + wild + "'";
        std::string err = runs[1].err;
        if (std::size_t at = err.find(quotedWild); at != std::string::npos)
            err.replace(at, quotedWild.size(), "'" + c.name + "'");
        EXPECT_EQ(runs[0].status, runs[1].status) << runs[0].err;
        EXPECT_EQ(runs[0].out, runs[1].out);
        EXPECT_EQ(runs[0].err, err);
        EXPECT_EQ(files[0], files[1]);
    }
}

}  // namespace
