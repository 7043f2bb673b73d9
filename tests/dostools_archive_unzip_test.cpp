// pkunzip run as a program: member selection, overwriting, hostile names, failures.
#include <gtest/gtest.h>

#include <fstream>

#include "dostools_archive_support.h"

namespace {

using namespace archivetest;
using testsupport::readFile;
using testsupport::writeFile;

// Each test gets its own scratch directory with an empty `ptrktemp` in it. The tools are given
// relative names such as `ptrktemp/`, and the tests look for the results under `scratch`.
class Unpack : public ::testing::Test {
protected:
    Unpack() { fsys::create_directories(out); }

    // Writes `files` (name, content) under src/.
    void source(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, content] : files) {
            fsys::path p = scratch / "src" / name;
            fsys::create_directories(p.parent_path());
            writeFile(p, content);
        }
    }

    // An archive made by the ordinary zip tool from `files`, stored without directories.
    fsys::path zipOf(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& files) {
        // The files are written first because zip reads them from disk. With -j only the last part
        // of each name is stored, so two files of the same name in different directories would
        // clash.
        source(files);
        std::vector<std::string> args = {"zip", "-q", "-j", (scratch / archive).string()};
        for (const auto& f : files) args.push_back((scratch / "src" / f.first).string());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return scratch / archive;
    }

    // `scratch` must stay declared before `out`: members are initialized in this order, and `out`
    // is built from it.
    testsupport::ScratchDir scratch;
    fsys::path out = scratch / "ptrktemp";
};

// Two CR LF lines and then each byte value once, among them NUL, 0x1A and a bare CR and LF. A tool
// that converted line ends or stopped at an end-of-file mark would change this text.
std::string allBytes() {
    std::string s = "line one\r\nline two\r\n";
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// The finder's line: drive letter, "ptrktemp\", the unique name padded with
// blanks in another case, -o last.
TEST_F(Unpack, FinderLineUnpacksOnlyTheNamedMemberByteForByte) {
    fsys::create_directories(scratch / "floppy");
    zipOf("floppy/msgs.zip", {{"921015.LNH", allBytes()}, {"921016.lnh", "other\r\n"}, {"readme.TXT", "r"}});
    // Three names differ from what is on disk or in the archive: MSGS.ZIP is msgs.zip, the member
    // is asked for in lower case, and it carries trailing blanks. The file must still come out
    // under the archive's own spelling, as the next checks show.
    RunResult r = runTool("pkunzip", {"A:MSGS.ZIP", "ptrktemp\\", "921015.lnh   ", "-o"},
                 RunOptions().env("DOS_DRIVE_A", (scratch / "floppy").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(namesIn(out), std::set<std::string>{"921015.LNH"});
    EXPECT_EQ(readFile(out / "921015.LNH"), allBytes());
    EXPECT_NE(r.out.find("921015.LNH"), std::string::npos) << r.out;
}

TEST_F(Unpack, StoredDirectoriesAreDroppedAndWildcardsSelect) {
    // The three last names differ, so nothing collides when the directories are dropped and all
    // land side by side.
    source({{"sub/deep.txt", "deep"}, {"top.txt", "top"}, {"sub/other.dat", "o"}});
    setMtime(scratch / "src" / "sub" / "deep.txt", 1600000003);  // an odd second, which a DOS time cannot hold
    // With directory entries src/ and src/sub/ and the members under them.
    ASSERT_EQ(run({"zip", "-q", "-r", "tree.zip", "src"}).status, 0);

    RunResult all = runTool("pkunzip", {"tree.zip", "all/"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(treeOf(scratch / "all"), (std::set<std::string>{"deep.txt", "top.txt", "other.dat"}));
    EXPECT_EQ(readFile(scratch / "all" / "deep.txt"), "deep");
    // The exact second can only come from the finer time that zip stores beside the DOS time. From
    // the DOS time alone the result would be even.
    EXPECT_EQ(mtimeOf(scratch / "all" / "deep.txt"), 1600000003);

    // The option comes first and in upper case here, and the pattern is in upper case too. D*.TXT
    // takes deep.txt, but not top.txt (wrong first letter) or other.dat (wrong ending).
    RunResult some = runTool("pkunzip", {"-O", "tree.zip", "D*.TXT", "picked/"});
    EXPECT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(treeOf(scratch / "picked"), std::set<std::string>{"deep.txt"});
}

TEST_F(Unpack, ExistingFileIsReplacedOnlyWithOptionOOrYes) {
    // `existing` is the file already in the output directory, while the member is always a.txt.
    // `input` is what is typed at the question, and `replaced` tells whose contents must be there
    // afterwards.
    struct Case {
        const char* existing;
        bool optionO;
        std::optional<std::string> input;
        bool replaced;
    };
    const Case cases[] = {
        {"a.txt", true, std::nullopt, true},  {"A.TXT", true, std::nullopt, true},
        {"a.txt", false, "y\n", true},        {"a.txt", false, "n\n", false},
        {"a.txt", false, std::nullopt, false},  // the end of input answers no
    };
    zipOf("one.zip", {{"a.txt", "new contents"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + (c.optionO ? " -o" : " asked"));
        // Each round starts from a fresh directory, since the last one may have left a file under
        // the other spelling.
        fsys::remove_all(out);
        fsys::create_directories(out);
        writeFile(out / c.existing, "old");
        std::vector<std::string> args = {"one.zip", "ptrktemp/"};
        if (c.optionO) args.push_back("-o");
        RunResult r = runTool("pkunzip", args, RunOptions().input(c.input.value_or("")));
        // Declining is a normal outcome: the status is 0 whether the file was replaced or kept.
        EXPECT_EQ(r.status, 0) << r.err;
        // A name in another case is the same file, as on the PC.
        EXPECT_EQ(namesIn(out), std::set<std::string>{c.existing});
        EXPECT_EQ(readFile(out / c.existing), c.replaced ? "new contents" : "old");
        // The question must appear exactly when -o is absent, so both a missing and a needless
        // question fail.
        EXPECT_EQ(r.out.find("Overwrite") != std::string::npos, !c.optionO) << r.out;
    }
}

TEST_F(Unpack, HostileNamesWriteNothingOutsideTheOutputDirectory) {
    // The output directory lies two levels down on purpose. Had ../evil been obeyed it would
    // become box/evil, and sub/../../x would become box/x, both still inside `scratch`, where the
    // listing of the whole tree finds them.
    fsys::path box = scratch / "box" / "inner";
    fsys::create_directories(box);
    writeFile(scratch / "outside.txt", "keep");
    // From box/inner the target resolves to outside.txt in `scratch`. Unpacking the member
    // "victim" by writing through this link would overwrite that file.
    fsys::create_symlink("../../outside.txt", box / "victim");
    // Mode 0120777 marks a symbolic link whose data is its target, and 040755 marks a directory.
    // The others are regular files with climbing, absolute, drive-letter and dot names.
    writeStoredZip(scratch / "evil.zip", {
                                             {"../evil", "x"},
                                             {"sub/../../x", "x"},
                                             {"..\\..\\bs", "x"},
                                             {"/abs", "absolute"},
                                             {"C:\\dos\\win.txt", "drive"},
                                             {"link", "../../outside.txt", 0120777},
                                             {"victim", "replaced"},
                                             {"dir/", "", 040755},
                                             {"trail/.", "x"},
                                         });
    RunResult r = runTool("pkunzip", {"evil.zip", "box/inner/", "-o"});
    // Skipped members make the status 1, although the harmless ones are still unpacked.
    EXPECT_EQ(r.status, 1) << r.err;
    // The exact set shows two things: /abs and C:\dos\win.txt are kept under their last name
    // inside the output directory, and "dir/" leaves no directory behind.
    EXPECT_EQ(treeOf(scratch.path()), (std::set<std::string>{"outside.txt", "evil.zip", "ptrktemp", "box", "box/inner", "box/inner/abs",
                                                      "box/inner/win.txt", "box/inner/victim"}));
    EXPECT_EQ(readFile(scratch / "outside.txt"), "keep");
    // The link itself must have given way to a regular file. Reading "victim" alone would not
    // tell, because reading follows links.
    EXPECT_FALSE(fsys::is_symlink(box / "victim"));
    EXPECT_EQ(readFile(box / "victim"), "replaced");
    EXPECT_EQ(readFile(box / "abs"), "absolute");
    for (const char* refused : {"'../evil'", "'sub/../../x'", "'..\\..\\bs'", "'link'", "'trail/.'"})
        EXPECT_NE(r.err.find(std::string("skipping ") + refused), std::string::npos) << refused << "\n" << r.err;
}

// Names that would act on a terminal, end a batch line, or mean a directory
// once their trailing blanks are dropped as DOS does.
TEST_F(Unpack, NamesWithControlCharactersOrDotsAreSkippedAndShownEscaped) {
    writeFile(scratch / "outside.txt", "keep");
    struct Case {
        std::string name;
        std::string warning;  // empty: the member is unpacked
    };
    // Control bytes are expected in caret form, the byte with bit 0x40 flipped: 0x0A gives ^J,
    // 0x1B gives ^[ and 0x7F gives ^?. One literal is split after \x01 because a hex escape takes
    // every hex digit that follows and would swallow the "d" of "dir".
    const Case cases[] = {
        {"A\ndel *.*", "skipping 'A^Jdel *.*': its name holds a control character"},
        {"MSGS.ZIP\r\nrem", "skipping 'MSGS.ZIP^M^Jrem': its name holds a control character"},
        {"\x1b[2J\x1b]0;title\x07.txt", "skipping '^[[2J^[]0;title^G.txt': its name holds a control character"},
        {"sub\x01" "dir/plain.txt", "skipping 'sub^Adir/plain.txt': its name holds a control character"},
        {".. ", "skipping '.. ': its name leads out of the output directory"},
        {"..  \\up.txt", "skipping '..  \\up.txt': its name leads out of the output directory"},
        {"sub/.. /x.txt", "skipping 'sub/.. /x.txt': its name leads out of the output directory"},
        {"sub/. ", "skipping 'sub/. ': its name holds no file name"},
        {". ", "skipping '. ': its name holds no file name"},
        {"rub\x7fout.txt", ""},
        {"fine.txt", ""},
    };
    std::vector<Entry> entries;
    // The contents name the member, so a file written from the wrong member would be noticed.
    for (const Case& c : cases) entries.push_back({c.name, "data of " + c.name});
    writeStoredZip(scratch / "names.zip", entries);

    RunResult r = runTool("pkunzip", {"names.zip", "ptrktemp/", "-o"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The byte 0x7F stays as it is in the name on disk. Only the printed form is escaped, as the
    // check for "rub^?out.txt" below shows.
    EXPECT_EQ(treeOf(scratch.path()), (std::set<std::string>{"outside.txt", "names.zip", "ptrktemp",
                                                             "ptrktemp/rub\x7fout.txt", "ptrktemp/fine.txt"}));
    EXPECT_EQ(readFile(scratch / "outside.txt"), "keep");
    EXPECT_EQ(readFile(out / "rub\x7fout.txt"), "data of rub\x7fout.txt");
    for (const Case& c : cases) {
        if (c.warning.empty()) continue;
        EXPECT_NE(r.err.find("pkunzip: " + c.warning + "\n"), std::string::npos) << c.warning << "\n" << r.err;
    }
    EXPECT_NE(r.out.find("  Extracting: rub^?out.txt\n"), std::string::npos) << r.out;
    // Both streams may hold line feeds but no other control byte. The cast matters where char is
    // signed: bytes from 128 up would be negative and fail the test for 32.
    for (const std::string* text : {&r.out, &r.err})
        for (char ch : *text)
            EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 32 && ch != 127))
                << "raw control byte " << static_cast<int>(ch) << " in:\n" << *text;
}

TEST_F(Unpack, FailuresSayWhatIsWrongAndLeaveNoFile) {
    std::string text;
    // Stepping by 7919 modulo 10007 gives each line a different number, so the text shrinks but
    // its packed form stays long enough to cut and to garble.
    for (int i = 0; i < 2000; ++i) text += "Message line " + std::to_string(i * 7919 % 10007) + " of the board\r\n";
    std::string good = readFile(zipOf("good.zip", {{"a.txt", text}}));
    // The first half lacks the directory at the end of the file, so the archive cannot even be
    // opened.
    writeFile(scratch / "cut.zip", good.substr(0, good.size() / 2));
    std::string bad = good;
    // Bytes 200 to 239 lie in the packed data, past the local header and well before the
    // directory. The archive therefore opens, and the failure comes only while a.txt is being
    // unpacked.
    for (std::size_t i = 200; i < 240; ++i) bad[i] = static_cast<char>(bad[i] ^ 0x55);
    writeFile(scratch / "bad.zip", bad);

    // Status 1 means that nothing matched the name asked for, 3 that the archive itself could not
    // be found, opened or unpacked.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"nothere.zip", "ptrktemp\\", "a.txt"}, 3, "pkunzip: cannot open zip archive 'nothere.zip': "},
        {{"good.zip", "ptrktemp\\", "absent.lnh", "-o"}, 1, "pkunzip: no member matches 'absent.lnh'"},
        {{"cut.zip", "ptrktemp\\"}, 3, "pkunzip: cannot open zip archive 'cut.zip': "},
        {{"bad.zip", "ptrktemp\\"}, 3, "pkunzip: cannot unpack 'a.txt': "},
        {{"Q:MSGS.ZIP", "ptrktemp\\"}, 3, "drive Q: is not mapped"},
        {{"ADIR.ZIP", "ptrktemp\\"}, 3, "pkunzip: cannot open zip archive 'ADIR.ZIP': is a directory\n"},
    };
    // The directory is lower case and the argument ADIR.ZIP upper case: the name is found despite
    // the case and then refused for being a directory.
    fsys::create_directories(scratch / "adir.zip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Drive Q must be unmapped whatever the environment of the test run holds.
        RunResult r = runTool("pkunzip", c.args, RunOptions().unset("DOS_DRIVE_Q"));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(namesIn(out).empty());
    }
}

// Little-endian fields of both headers of an archive's only member.
void patchBothHeaders(std::string& zip, std::size_t localOffset, std::size_t centralOffset, std::uint32_t value) {
    // The central header has two more bytes in front of the shared fields, so each offset there is
    // larger by 2: 14 and 16 for the CRC, 18 and 20 for the packed size, 22 and 24 for the full
    // size.
    for (std::size_t at : {zip.find("PK\x03\x04") + localOffset, zip.find("PK\x01\x02") + centralOffset})
        for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>((value >> (8 * k)) & 0xff);
}
// Reads from the highest byte down: the bytes 50 4B 03 04 give 0x04034B50. The caller must make
// sure that four bytes follow `at`.
std::uint32_t field32(const std::string& zip, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(zip[at + k]);
    return v;
}

// Stored and deflated members are checked as they are unpacked: each damage
// is the error it always was, and no file is left.
TEST_F(Unpack, DamagedMemberDataIsReportedAndLeavesNoFile) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "Message line " + std::to_string(i * 7919 % 10007) + " of the board\r\n";
    const std::string deflated = readFile(zipOf("deflated.zip", {{"a.txt", text}}));
    writeStoredZip(scratch / "stored.zip", {{"a.txt", text}});
    const std::string stored = readFile(scratch / "stored.zip");
    const std::size_t local = deflated.find("PK\x03\x04");
    const std::uint32_t crc = field32(deflated, local + 14), packed = field32(deflated, local + 18);

    struct Case {
        const char* name;
        std::string zip;
        std::string message;
    };
    std::vector<Case> cases = {
        {"stored, wrong CRC", stored, "CRC error"},
        {"deflated, wrong CRC", deflated, "CRC error"},
        {"deflated, data garbled", deflated, "Zlib error: data error"},
        {"deflated, stream cut short", deflated, "CRC error"},
        {"stored, size too large", stored, "Zip archive inconsistent"},
    };
    // The complement differs from the right CRC in every bit, so it can never match by chance.
    // Both headers get the same value and still agree, which leaves the data as the only thing to
    // contradict them.
    patchBothHeaders(cases[0].zip, 14, 16, ~crc32Of(text));
    patchBothHeaders(cases[1].zip, 14, 16, ~crc);
    // A local header has 30 bytes, then comes the name "a.txt" with 5 and then the extra field.
    // The extra field's length is the 16-bit value at offset 28, hence the mask.
    const std::size_t data = local + 30 + 5 + (field32(deflated, local + 28) & 0xffff);  // after name and extra field
    for (std::size_t i = data + 10; i < data + 40; ++i) cases[2].zip[i] = static_cast<char>(cases[2].zip[i] ^ 0x55);
    // Only the recorded size is halved; the bytes stay in place. The reader stops in the middle of
    // the deflate stream.
    patchBothHeaders(cases[3].zip, 18, 20, packed / 2);
    // Only the unpacked size grows, by 5. A stored member must have equal sizes, so the two now
    // contradict each other.
    patchBothHeaders(cases[4].zip, 22, 24, static_cast<std::uint32_t>(text.size() + 5));
    // Every member, the member by its name (found directly), by a wildcard.
    const std::vector<std::string> selections[] = {{}, {"a.txt"}, {"A.TX?"}};
    for (const Case& c : cases) {
        for (const std::vector<std::string>& names : selections) {
            SCOPED_TRACE(std::string(c.name) + (names.empty() ? "" : " " + names[0]));
            writeFile(scratch / "damaged.zip", c.zip);
            std::vector<std::string> args = {"damaged.zip", "ptrktemp\\", "-o"};
            args.insert(args.end(), names.begin(), names.end());
            RunResult r = runTool("pkunzip", args);
            EXPECT_EQ(r.status, 3) << r.err;
            // The whole error output is compared, so a second message or a changed wording fails
            // too.
            EXPECT_EQ(r.err, "pkunzip: cannot unpack 'a.txt': " + c.message + " (the archive is damaged)\n");
            EXPECT_TRUE(namesIn(out).empty());
        }
    }
}

TEST_F(Unpack, FullDiskLeavesNoHalfFileAndKeepsTheOldCopy) {
    // Three MiB of one letter pack into a tiny archive. The 1 MiB limit set below is therefore
    // reached only when the member is written out, not when the archive is read.
    std::string big(3 << 20, 'x');
    zipOf("big.zip", {{"big.txt", big}});
    writeFile(out / "big.txt", "old copy");
    for (const char* name : {"", "big.txt"}) {  // every member; the member found directly
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"big.zip", "ptrktemp/", "-o"};
        if (*name) args.push_back(name);
        RunResult r = runTool("pkunzip", args, RunOptions().fileSizeLimit(1 << 20));
        // Status 4 is for output that cannot be written, apart from 3 for a bad archive.
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("pkunzip: cannot write 'big.txt'"), std::string::npos) << r.err;
        // One name with the old contents means that no temporary file is left, and that -o did not
        // destroy the old copy before the new one was complete.
        EXPECT_EQ(namesIn(out), std::set<std::string>{"big.txt"});
        EXPECT_EQ(readFile(out / "big.txt"), "old copy");
    }
}

TEST_F(Unpack, UsageWithoutArgumentsOrWithAnUnknownOption) {
    // The first list spells out its type because the loop deduces the element type from it; bare
    // braces give nothing to deduce from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-q", "x.zip"}, {"-\x1b", "x.zip"}}) {
        RunResult r = runTool("pkunzip", args);
        EXPECT_EQ(r.status, 2);
        // `rfind` with position 0 can only match at the start, so the usage text must open the
        // standard output.
        EXPECT_EQ(r.out.rfind("usage: pkunzip [options] zipfile [outdir\\] [member...]", 0), 0u) << r.out;
    }
    // The escape byte of a bad option is shown as ^[ and never sent raw to the terminal.
    EXPECT_EQ(runTool("pkunzip", {"-\x1b", "x.zip"}).err, "pkunzip: unknown option '-^['\n");
}

}  // namespace
