// The command line: usage, the search's outputs and exit statuses, the
// inquiry file, and bad input that ends in a message, status 2 and nothing written.
#include <gtest/gtest.h>
#include <SQLiteCpp/Database.h>

#include <chrono>
#include <thread>

#include "hdrbase_fixture.h"
#include "screenlib/host/program_info.h"
#include "support/process.h"
#include "support/scoped_env.h"

namespace {

using namespace hdrtest;
using testsupport::readFile;
using testsupport::writeFile;

// Runs hdrbase with given arguments and checks its exit status, standard output, standard error
// and the files it leaves. Most tests first call fill(), which imports three messages, and then
// count on them: "seed" finds two, "frost" one and "*" three. Status 0 stands for success, 1 for a
// search without a match and 2 for bad input. The program reads its settings from postrak.set, so
// a test that changes settings must call writeSettings() before the next run.
class CommandTest : public HdrbaseTest {
protected:
    // Imports messages 1201, 12 and 1215, in that order, all from the packet 921015.LNH. The
    // import file stays in place, so a later import of it meets records already present. A failed
    // ASSERT in here ends fill() alone, not the test that called it.
    void fill() {
        const std::string saved = dosText(join({
            olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All", "Seed swap this Saturday",
                       "Gardeners' Corner", "Bring seed."),
            olxMessage("Lantern Hill BBS", "10-14-92 22:31", "12", "Tobias Wren", "Marta Quayle",
                       "Re: Seed swap this Sat.", "Gardeners' Corner", "Beans."),
            olxMessage("Lantern Hill BBS", "10-15-92 07:55", "1215", "Ina Farrow", "All", "Frost dates for the hill",
                       "Gardeners' Corner", "Cover the lettuce."),
        }));
        writeFile(importPath(), harvstRecords("921015.LNH", saved, 1));
        ASSERT_EQ(hdrbase({"import"}).status, 0);
    }

    // Every file of the work area with a digest of its content, to see that nothing changed.
    std::map<std::string, std::size_t> files() {
        // The path is the key, so a file made, removed or renamed shows as well as one whose
        // content changed. Directories are not listed; a test that cares about one must look for
        // it separately.
        std::map<std::string, std::size_t> all;
        for (const auto& e : fsys::recursive_directory_iterator(scratch.path()))
            if (e.is_regular_file()) all[e.path().string()] = std::hash<std::string>{}(readFile(e.path()));
        return all;
    }
};

TEST_F(CommandTest, UsageHelpAndVersion) {
    for (auto args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"}}) {
        const Outcome r = hdrbase(args);
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can match only at the very start, so the comparison with 0 means
        // "begins with". The tests below use the same form.
        EXPECT_EQ(r.out.rfind("usage: hdrbase", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Commands: import, search, inquiry, show;"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("number:1200..1299"), std::string::npos);
        // The field line comes from the field table: every field but the number.
        EXPECT_NE(r.out.find("in one entry: file bbs date from to subject flags area\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("-C DIR"), std::string::npos);
    }
    EXPECT_EQ(hdrbase({"--version"}).out, "hdrbase " + std::string(screenlib::info::version()) + "\n");

    // Each command's help holds its own options only.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> has, hasNot;
    } helps[] = {
        {{"import", "--help"}, {"usage: hdrbase import", "--archive", "FILE"}, {"number:", "--append", "--sort", "--count"}},
        {{"search", "-h"},
         {"usage: hdrbase search", "--count", "--output", "--reverse", "--limit", "number:1200..1299",
          "FIELD:{file,date,number,from,subject,area}"},
         {"--archive", "--append"}},
        {{"-C", "x", "inquiry", "--help"}, {"usage: hdrbase inquiry", "--append", "--sort", "--reverse"}, {"--archive", "--count"}},
        {{"show", "--help"}, {"usage: hdrbase show", "--raw", "--sort", "body:word"}, {"--archive", "--count", "--append"}},
    };
    for (const auto& h : helps) {
        // The word before the help option is the command, even behind -C: of the four words "-C",
        // "x", "inquiry", "--help", index 2 names the trace.
        SCOPED_TRACE(h.args[h.args.size() - 2]);
        const Outcome r = hdrbase(h.args);
        EXPECT_EQ(r.status, 0);
        for (const auto& text : h.has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        for (const auto& text : h.hasNot) EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }

    // No command, an unknown one, and an option of another command.
    const Outcome none = hdrbase({});
    EXPECT_EQ(none.status, 2);
    // With no command the usage goes to standard error and leaves standard output empty, so a
    // script reading the output gets nothing to mistake for a result.
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind("usage: hdrbase [-C DIR] COMMAND", 0), 0u) << none.err;
    EXPECT_EQ(hdrbase({"-C", scratch.path().string()}).status, 2);
    const Outcome unknown = hdrbase({"serach", "x"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "hdrbase: unknown command \"serach\"; commands: import, search, inquiry, show\n");
    // The option and its directory are taken off first, so the word named as unknown is "inqury"
    // and not "-C" or ".".
    EXPECT_EQ(hdrbase({"-C", ".", "inqury"}).err, "hdrbase: unknown command \"inqury\"; commands: import, search, inquiry, show\n");
    EXPECT_EQ(hdrbase({"serach", "--help"}).status, 2) << "named, not answered with the help";
    for (auto args : {std::vector<std::string>{"search", "--archive", "seed"}, std::vector<std::string>{"import", "--append"},
                      std::vector<std::string>{"inquiry", "--count", "seed"}}) {
        const Outcome r = hdrbase(args);
        EXPECT_EQ(r.status, 2) << args[1];
        // An option that belongs to another command is refused as a command line error, and the
        // hint points to the help of the command actually given, args[0].
        EXPECT_EQ(r.err.rfind("hdrbase: cannot read the command line: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("(hdrbase " + args[0] + " --help tells the usage)"), std::string::npos) << r.err;
    }
}

// -C DIR: the run is as if started in DIR, and the caller's directory stays.
TEST_F(CommandTest, DirectoryOptionRunsAsIfStartedThere) {
    fill();
    const fsys::path elsewhere = scratch / "elsewhere";
    fsys::create_directory(elsewhere);
    // Leaves the directory that holds postrak.set, so the runs below can only find it through -C.
    fsys::current_path(elsewhere);
    const Outcome r = hdrbase({"-C", scratch.path().string(), "search", "--count", "seed"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    // A relative DIR counts from the caller's directory: ".." from elsewhere is the scratch
    // directory.
    EXPECT_EQ(hdrbase({"-C", "..", "search", "--count", "frost"}).out, "1\n");
    // Two -C options are accepted. The second path is absolute, so the run ends up in the scratch
    // directory whatever the first one named.
    EXPECT_EQ(hdrbase({"-C", "/", "-C", scratch.path().string(), "inquiry", "frost"}).status, 0);
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    1215 \r\n");
    EXPECT_EQ(fsys::current_path(), elsewhere);

    // Errors name the directory they looked in.
    const Outcome noSettings = hdrbase({"-C", elsewhere.string(), "search", "seed"});
    EXPECT_EQ(noSettings.status, 2);
    EXPECT_EQ(noSettings.err.rfind("hdrbase: cannot read the settings file postrak.set in " + elsewhere.string() +
                                       ": File not found",
                                   0),
              0u)
        << noSettings.err;
    const Outcome noDir = hdrbase({"-C", "nowhere", "search", "seed"});
    EXPECT_EQ(noDir.status, 2);
    // The message adds the starting directory because "nowhere" is relative and says little
    // without it.
    EXPECT_EQ(noDir.err, "hdrbase: cannot change to the directory nowhere (from " + elsewhere.string() +
                             "): No such file or directory\n");
    EXPECT_EQ(fsys::current_path(), elsewhere);
}

// A word that is an operator in lower case is searched as a word, with a note.
TEST_F(CommandTest, OperatorsInLowerCaseAreWordsWithANote) {
    fill();
    // The second query has "or" twice, once inside an argument of three words and once alone, but
    // the note names it once. Words are quoted as typed, in order of first appearance, and the
    // operators follow in capitals.
    const struct {
        std::vector<std::string> query;
        const char* note;
    } cases[] = {
        {{"seed", "and", "frost"}, "hdrbase: note: \"and\" was searched as a word; the operator is written AND\n"},
        {{"seed or frost", "Not", "or"},
         "hdrbase: note: \"or\" and \"Not\" were searched as words; the operators are written OR, NOT\n"},
        {{"seed", "OR", "frost"}, ""},
        {{"subject:\"seed and swap\""}, ""},  // inside a phrase it is a word anyway
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search", "--count"};
        args.insert(args.end(), c.query.begin(), c.query.end());
        const Outcome r = hdrbase(args);
        // The whole of standard error is compared, so an empty note also means that nothing else
        // was printed. The status is left out, since some of these queries match no record.
        EXPECT_EQ(r.err, c.note);
    }
    // Two records with "seed" and one other with "frost" make 3.
    EXPECT_EQ(hdrbase({"search", "--count", "seed", "OR", "frost"}).out, "3\n");
    EXPECT_EQ(hdrbase({"search", "--count", "seed", "or", "frost"}).status, 1) << "\"or\" is in no record";
}

TEST_F(CommandTest, SearchOutputsAndStatuses) {
    fill();
    const Outcome table = hdrbase({"search", "seed"});
    EXPECT_EQ(table.status, 0);
    // Number 12 stands before 1201 although it was imported after it and written later the same
    // evening, so the default order follows neither the import nor the time of day. The columns
    // are as wide as their longest entry plus two blanks.
    EXPECT_EQ(table.out,
              "File        Number  Date        From          Subject                  Area\n"
              "921015.LNH      12  1992-10-14  Tobias Wren   Re: Seed swap this Sat.  Gardeners' Corner\n"
              "921015.LNH    1201  1992-10-14  Marta Quayle  Seed swap this Saturday  Gardeners' Corner\n");
    // Narrowed to a terminal of 60 columns: the text columns give way.
    const Outcome narrow = hdrbase({"search", "seed"}, 60);
    std::istringstream lines(narrow.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 60u) << line;
    // File, Number and Date keep their widths. From shrinks from 14 to 10 characters and Subject
    // from 25 to 10, blanks between columns included; that makes 52 and leaves 8 of the 60 for
    // Area.
    EXPECT_EQ(narrow.out.substr(0, narrow.out.find('\n')), "File        Number  Date        From      Subject   Area");

    EXPECT_EQ(hdrbase({"search", "--count", "seed"}).out, "2\n");
    // The limit caps the count as well: two records match, one is reported.
    EXPECT_EQ(hdrbase({"search", "--count", "--limit=1", "seed"}).out, "1\n");
    const Outcome limited = hdrbase({"search", "--limit", "1", "--sort", "number", "--output=records", "seed"});
    // These 166 characters are the output for a single record. Its number takes five characters
    // from offset 53, padded on the right, so 12 reads "12   ".
    EXPECT_EQ(limited.out.size(), 166u);
    EXPECT_EQ(limited.out.substr(53, 5), "12   ");

    const Outcome none = hdrbase({"search", "nothing"});
    EXPECT_EQ(none.status, 1) << "no match, like grep";
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(hdrbase({"search", "--count", "nothing"}).status, 1);

    // Numbers of any length compare as numbers; one beyond every record matches nothing.
    EXPECT_EQ(hdrbase({"search", "--count", "number:0000001201"}).out, "1\n");
    // Thirty digits do not fit a 64-bit integer. The query must neither overflow into some other
    // number nor be refused, so status 1 and a silent standard error are expected, not status 2.
    const Outcome huge = hdrbase({"search", "number:123456789012345678901234567890"});
    EXPECT_EQ(huge.status, 1) << huge.err;
    EXPECT_EQ(huge.err, "");
    // --reverse turns the order round, the default one too.
    EXPECT_EQ(hdrbase({"search", "--reverse", "--limit=1", "--output=records", "*"}).out.substr(53, 5), "1215 ");
    // The order is turned round before the limit cuts: the one record left is 1215, the highest of
    // the three. Cutting first would leave 12, as the next line shows for the same sort without
    // --reverse.
    EXPECT_EQ(hdrbase({"search", "--sort=number", "--reverse", "--limit=1", "--output=records", "*"}).out.substr(53, 5),
              "1215 ");
    EXPECT_EQ(hdrbase({"search", "--sort=number", "--limit=1", "--output=records", "*"}).out.substr(53, 5), "12   ");
}

TEST_F(CommandTest, InquiryFileIsWrittenInItsColumnsAndReplacedOrAppended) {
    fill();
    // Old content of a recognisable kind, which must be gone after a run without --append.
    writeFile(inquiryPath(), "OLD ENTRY\r\n");
    const Outcome r = hdrbase({"inquiry", "subject:seed"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string where = settings.DBDATAPATH + "/INQUIRY.TXT";
    EXPECT_EQ(r.out, "2 entries written to " + where +
                         ".\npostrak finds those messages with input from the inquiry file: in its main menu press I, "
                         "then F, then G.\n");
    // The file name in columns 1-12, the number's five characters unchanged in 15-19.
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    12   \r\n921015.LNH    1201 \r\n");
    // A leftover would be recognised by its name, the inquiry file's own name followed by a dot
    // and more.
    for (const auto& e : fsys::directory_iterator(inquiryPath().parent_path()))  // no temporary file left beside it
        EXPECT_FALSE(e.path().filename().string().starts_with(inquiryPath().filename().string() + ".")) << e.path();

    const Outcome more = hdrbase({"inquiry", "--append", "frost"});
    EXPECT_EQ(more.out.substr(0, more.out.find('\n')), "1 entry added to " + where + ".");
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    12   \r\n921015.LNH    1201 \r\n921015.LNH    1215 \r\n");

    // A last line without its line end is ended before the entries added.
    writeFile(inquiryPath(), "921015.LNH    12   ");
    hdrbase({"inquiry", "--append", "frost"});
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    12   \r\n921015.LNH    1215 \r\n");
    // Puts three entries back, so the search without a match has something to lose.
    writeFile(inquiryPath(), "921015.LNH    12   \r\n921015.LNH    1201 \r\n921015.LNH    1215 \r\n");

    // No match leaves the file as it was.
    const Outcome none = hdrbase({"inquiry", "nothing"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "No record matches; " + where + " was left as it was.\n");
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    12   \r\n921015.LNH    1201 \r\n921015.LNH    1215 \r\n");

    // The same message imported under another header (a record that differs
    // elsewhere) gives one entry.
    std::string other = recordsOf(readFile(importPath()))[0];
    // Four characters replace four, so the record keeps its length and its number 1201 but is no
    // longer equal to the one imported. That is why the import below counts it as added and not as
    // already present.
    other.replace(108, 4, "SEED");
    writeFile(importPath(), other + "\r\n");
    ASSERT_EQ(hdrbase({"import"}).out, "1 records added, 0 already present, 0 refused.\n");
    EXPECT_EQ(hdrbase({"search", "--count", "number:1201"}).out, "2\n");
    // The search above finds two records numbered 1201, but both lead to the same file and number,
    // so the inquiry file gets one line.
    hdrbase({"inquiry", "number:1201"});
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    1201 \r\n");
}

TEST_F(CommandTest, PathsFollowThePlatformRules) {
    // DBDATAPATH on a drive letter, HEADERNAME and file names in another case.
    const testsupport::ScopedEnv drive("DOS_DRIVE_Q", scratch.path().string());
    settings.DBDATAPATH = "q:\\DBDATA";
    settings.HEADERNAME = "MsgHead";
    // Has to come before fill(), whose import reads the settings file to learn where the database
    // goes.
    writeSettings();
    fill();
    EXPECT_TRUE(fsys::exists(scratch / "dbdata" / "MsgHead.db"));
    EXPECT_EQ(hdrbase({"inquiry", "frost"}).status, 0);
    EXPECT_EQ(readFile(scratch / "dbdata" / "INQUIRY.TXT"), "921015.LNH    1215 \r\n");
    settings.HEADERNAME = "MSGHEAD";  // the same database, whatever the case
    writeSettings();
    // Three records prove that MsgHead.db was opened under the other spelling; the name MSGHEAD.db
    // does not exist as such.
    EXPECT_EQ(hdrbase({"search", "--count", "*"}).out, "3\n");
}

TEST_F(CommandTest, BadInputIsReportedAndNothingWritten) {
    fill();
    // The database's bytes after a good import, written back before each case so that no case sees
    // what another did to it.
    const auto database = readFile(databasePath());
    const messages::Settings original = settings;
    struct Case {
        const char* what;
        // Runs after the common state has been restored and spoils just one thing, or nothing when
        // the arguments alone are at fault.
        std::function<void()> prepare;
        std::vector<std::string> args;
        std::string message;  // the start of the one line on standard error
    };
    const std::string set = (scratch / "postrak.set").string();
    // The lambdas hold references and run later in the loop, but the message strings are put
    // together here, while settings still has its original values. A message about a changed path
    // must therefore spell out the new path, as the DBDATAPATH case does.
    const std::vector<Case> cases = {
        {"a missing settings file", [&] { fsys::remove(set); }, {"search", "seed"},
         "hdrbase: cannot read the settings file postrak.set in " + scratch.path().string() +
             ": File not found (hdrbase runs from the directory that holds it, or from DIR with -C DIR; an example is "},
        {"a missing import file", [&] { fsys::remove(importPath()); }, {"import"},
         "hdrbase: cannot read the import file " + settings.DBDATAPATH + "/A4-in.txt: File not found"},
        {"a named import file that is missing", [] {}, {"import", "nowhere/A4-in.txt"},
         "hdrbase: cannot read the import file " + (scratch / "nowhere/A4-in.txt").string() + ": Path not found"},
        {"a missing archive", [&] { settings.ZIPNAME = "NONE.ZIP"; writeSettings(); }, {"import", "--archive"},
         "hdrbase: cannot open the archive " + settings.ZIPPATH + "NONE.ZIP: No such file"},
        {"a missing DBDATAPATH", [&] {
             settings.DBDATAPATH = (scratch / "gone").string();
             writeSettings();
         },
         {"import"}, "hdrbase: cannot use DBDATAPATH " + (scratch / "gone").string() + ": no such directory"},
        {"no database yet", [&] { fsys::rename(databasePath(), scratch / "kept.db"); }, {"search", "seed"},
         "hdrbase: cannot open the database " + databasePath().string() + ": it does not exist (hdrbase import makes it)"},
        {"a database that is a directory", [&] {
             // The database has to move away first, since a directory cannot be created under a
             // name in use. It waits as kept.db until the next case begins.
             fsys::rename(databasePath(), scratch / "kept.db");
             fsys::create_directory(databasePath());
         },
         {"import"}, "hdrbase: cannot open the database " + databasePath().string() + ": it is a directory"},
        {"a file that is no database", [&] { writeFile(databasePath(), "Dear diary,\r\n" + std::string(600, 'x')); },
         {"import"}, "hdrbase: cannot use the database " + databasePath().string() + ": it is not a database of hdrbase ("},
        {"a database of another program", [&] {
             // Without the removal sqlite3 would add its table to the database of hdrbase, and the
             // file would still be recognised as one. The case needs the sqlite3 command on the
             // machine.
             fsys::remove(databasePath());
             ASSERT_EQ(testsupport::run({"sqlite3", databasePath().string(), "CREATE TABLE t(x)"}).status, 0);
         },
         {"inquiry", "seed"}, "hdrbase: cannot use the database " + databasePath().string() +
                                  ": it is not a database of hdrbase; it was left as it is"},
        {"a settings item with a control character", [&] {
             settings.DBDATAPATH += "\x1b";
             writeSettings();
         },
         {"import"}, "hdrbase: cannot read the settings file postrak.set in " + scratch.path().string() +
                         ": its item DBDATAPATH holds a control character"},
        {"an empty query", [] {}, {"search"}, "hdrbase: cannot read the query: the query is empty"},
        {"a query of blanks", [] {}, {"inquiry", " ", ""}, "hdrbase: cannot read the query: the query is empty"},
        {"a query that is not closed", [] {}, {"search", "(seed"}, "hdrbase: cannot read the query: a ( is not closed"},
        {"an unknown field", [] {}, {"search", "subjet:modem"},
         "hdrbase: cannot read the query: there is no field subjet: (the fields are file, bbs, date, number, from, to, "
         "subject, flags, area, body; \"subjet:modem\" in quotes is searched as words)"},
        {"a day not in the calendar", [] {}, {"inquiry", "date:1992-02-30"},
         "hdrbase: cannot read the query: date: takes a day of the calendar as YYYY, YYYY-MM or YYYY-MM-DD, or a "
         "range A..B of them: \"1992-02-30\" is not one"},
        {"a month not in the calendar", [] {}, {"search", "date:2020-13"}, "hdrbase: cannot read the query: date: takes"},
        {"a range the wrong way round", [] {}, {"search", "date:1992-11..1992-10"},
         "hdrbase: cannot read the query: date:1992-11..1992-10 ends before it begins (write the earlier end first: "
         "date:1992-10..1992-11)"},
        {"a number range the wrong way round", [] {}, {"inquiry", "number:1299..1200"},
         "hdrbase: cannot read the query: number:1299..1200 ends before it begins"},
        {"a limit of 0", [] {}, {"search", "--limit=0", "seed"},
         "hdrbase: cannot read the command line: --limit: takes how many records at most: a whole number, 1 or more "
         "(not \"0\") (hdrbase search --help tells the usage)"},
        {"a limit that is no number", [] {}, {"inquiry", "--limit", "abc", "seed"},
         "hdrbase: cannot read the command line: --limit: takes how many records at most: a whole number, 1 or more "
         "(not \"abc\")"},
        {"a sort by no field", [] {}, {"search", "--sort=size", "seed"},
         "hdrbase: cannot read the command line: --sort: size not in {file,date,number,from,subject,area}"},
        {"no INQFILE", [&] {
             // Two blanks count as empty, so a name must hold more than blanks.
             settings.INQFILE = "  ";
             writeSettings();
         },
         {"inquiry", "seed"}, "hdrbase: cannot name the inquiry file: INQFILE in postrak.set is empty"},
        {"an inquiry file that cannot be written", [&] {
             // The setting uses a backslash and the message shows a slash: the path is reported as
             // converted for the platform, below DBDATAPATH.
             settings.INQFILE = "NODIR\\INQUIRY.TXT";
             writeSettings();
         },
         {"inquiry", "seed"},
         "hdrbase: cannot write the inquiry file " + settings.DBDATAPATH + "/NODIR/INQUIRY.TXT: Path not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings = original;
        writeSettings();
        // The steps have a fixed order: a directory left by the case before must go before kept.db
        // can take its name back, and only then are the saved bytes written over whatever stands
        // there.
        if (fsys::is_directory(databasePath())) fsys::remove(databasePath());
        if (fsys::exists(scratch / "kept.db")) fsys::rename(scratch / "kept.db", databasePath());
        writeFile(databasePath(), database);
        // An earlier case removes the import file, so it is made anew, empty, for each one.
        writeFile(importPath(), "");
        c.prepare();
        // Taken after prepare(), so that the damage done on purpose is part of the state and only
        // changes made by hdrbase count.
        const auto before = files();
        const Outcome r = hdrbase(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(files(), before) << "nothing written";
        // files() lists regular files only, so an empty directory made by mistake would escape it.
        EXPECT_FALSE(fsys::exists(scratch / "gone"));
    }
}

// A run that finds the database held by another waits until it is free.
TEST_F(CommandTest, TwoRunsAtOnceWaitForEachOther) {
    fill();
    SQLite::Database other(databasePath().string(), SQLite::OPEN_READWRITE);
    // Takes the exclusive lock through a second connection before hdrbase starts, so the import is
    // sure to find the database held.
    other.exec("BEGIN EXCLUSIVE");
    std::thread release([&] {
        // Long enough for the import to run into the lock. If it gave up at once instead of
        // waiting, the status below would not be 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    const Outcome r = hdrbase({"import"});
    // Joined before the checks, because destroying a thread that is still joinable ends the whole
    // program, and the thread uses the connection other.
    release.join();
    EXPECT_EQ(r.status, 0) << r.err;
    // The import file is still the one from fill(), so its three records are found present and
    // none is added.
    EXPECT_EQ(r.out, "0 records added, 3 already present, 0 refused.\n");
}

}  // namespace
