// The commands of hdrbase: options, settings, the database's place, and what
// each command prints or writes.
#include "hdrbase/commands.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hdrbase/database.h"
#include "hdrbase/import.h"
#include "hdrbase/query.h"
#include "hdrbase/record.h"
#include "hdrbase/threads.h"
#include "hdrbase/work_area.h"
#include "messages/inquiry_entry.h"
#include "messages/settings.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/program_info.h"

namespace hdrbase {

namespace {

constexpr const char* kDescription =
    "hdrbase keeps the header records of saved messages in a database: it imports the records that\n"
    "harvst writes, finds them by words, entries, numbers and dates, and writes the inquiry file\n"
    "from which postrak finds the messages themselves.\n";

constexpr const char* kQueryHelp = R"(Queries:
  word "a phrase"      in any entry but the message number; case and accents never matter
  subject:word         in one entry: file bbs date from to subject flags area
  subject:"a phrase"   a phrase in one entry;  subject:(a OR b)  a group in one entry
  word*                words that begin so;  * alone matches every record
  number:1207          a message number, or a range number:1200..1299 (either end may be left open)
  date:1992-10         YYYY, YYYY-MM or YYYY-MM-DD, or a range date:1992-10..1992-11
  a b   a AND b        both;   a OR b  either;   NOT a  not a;   ( )  group
Quote a query for the shell: hdrbase search 'subject:"seed swap" OR from:marta'

Files: postrak.set in the current directory; the database DBDATAPATH\HEADERNAME.db;
the import file DBDATAPATH\A4-in.txt; the inquiry file DBDATAPATH\INQFILE;
the archive ZIPPATH+ZIPNAME.
Exit status: 0 done, 1 no match (search, inquiry) or a line refused (import), 2 failure.)";

std::string joined(const std::vector<std::string>& words) {
    std::string q;
    for (const auto& w : words) q += (q.empty() ? "" : " ") + w;
    return q;
}

Condition condition(const std::vector<std::string>& words) {
    try {
        return translate(joined(words));
    } catch (const QueryError& e) {
        throw Failure("cannot read the query", e.what());
    }
}

SortKey sortKey(const std::string& name) {
    for (const auto& [n, k] : kSortKeys)
        if (name == n) return k;
    return SortKey::Date;
}

// UTF-8 text cut to `width` characters (each PC character takes one cell).
std::string cut(const std::string& s, std::size_t width, std::size_t& shown) {
    std::size_t cells = 0, i = 0;
    while (i < s.size() && cells < width) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++cells;
    }
    shown = cells;
    return s.substr(0, i);
}

std::size_t cellsOf(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The matches as an aligned table: file, number, date, from, subject, area,
// the widest text columns narrowed until the table fits `width`; with
// `depths`, each subject indented by two blanks for each step of its depth.
void printTable(std::ostream& out, const std::vector<std::string>& records, int width,
                const std::vector<int>* depths = nullptr) {
    constexpr std::size_t kColumns = 6, kGap = 2;
    std::vector<std::array<std::string, kColumns>> rows;
    rows.push_back({"File", "Number", "Date", "From", "Subject", "Area"});
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        const auto day = dayOf(r);
        std::string date = pcText(entryBytes(r, kDate));
        if (day) {
            const std::string d = std::to_string(*day);
            date = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
        }
        rows.push_back({pcText(entryBytes(r, kFile)), pcText(entryBytes(r, kNumber)), date,
                        pcText(entryBytes(r, kFrom)),
                        std::string(depths ? 2 * static_cast<std::size_t>((*depths)[i]) : 0, ' ') +
                            pcText(entryBytes(r, kSubject)),
                        pcText(entryBytes(r, kArea))});
    }
    std::array<std::size_t, kColumns> w{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < kColumns; ++c) w[c] = std::max(w[c], cellsOf(row[c]));
    if (width > 0) {
        auto total = [&] {
            std::size_t t = kGap * (kColumns - 1);
            for (auto x : w) t += x;
            return t;
        };
        constexpr std::size_t kNarrowest = 6;
        while (total() > static_cast<std::size_t>(width)) {
            std::size_t* widest = nullptr;
            for (std::size_t c : {3u, 4u, 5u})
                if (w[c] > kNarrowest && (!widest || w[c] > *widest)) widest = &w[c];
            if (!widest) break;
            --*widest;
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::size_t shown = 0;
            const std::string text = cut(row[c], w[c], shown);
            const std::string pad(w[c] - shown, ' ');
            line += c == 1 ? pad + text : text + (c + 1 < kColumns ? pad : "");
            if (c + 1 < kColumns) line += std::string(kGap, ' ');
        }
        out << screenlib::withoutTrailingBlanks(line) << "\n";
    }
}

struct Options {
    std::string file;
    bool archive = false;
    std::vector<std::string> query;
    std::int64_t limit = 0;
    std::string sort = "date";
    std::string output = "table";
    bool count = false;
    bool append = false;
};

void addQueryOptions(CLI::App* cmd, Options& o) {
    cmd->add_option("--limit", o.limit, "at most this many records")->check(CLI::PositiveNumber);
    cmd->add_option("--sort", o.sort, "sort by date (the default: date, file, number), file, number, from, subject or area")
        ->check(CLI::IsMember({"date", "file", "number", "from", "subject", "area"}));
    cmd->add_option("QUERY", o.query, "what to find (see Queries below)");
}

int importCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const messages::Settings s = workAreaSettings();
    const std::string dbPath = databasePath(s);
    std::unique_ptr<Database> db;
    const OpenDatabase open = [&]() -> Database& {
        db = std::make_unique<Database>(dbPath, true);
        return *db;
    };
    ImportCounts c;
    if (o.archive)
        c = importArchive(open, s.ZIPPATH + s.ZIPNAME, err, ::isatty(2) == 1);
    else
        c = importFile(open, o.file.empty() ? s.DBDATAPATH + "\\A4-in.txt" : o.file, err);
    out << c.added << " records added, " << c.present << " already present, " << c.refused << " refused.\n";
    return c.refused ? kNothing : kDone;
}

std::vector<std::string> matches(const Options& o, const messages::Settings& s, const Condition& c) {
    Database db(databasePath(s), false);
    return db.find(c, sortKey(o.sort), o.limit > 0 ? std::optional(o.limit) : std::nullopt);
}

int searchCommand(const Options& o, std::ostream& out, int width) {
    const Condition c = condition(o.query);
    const messages::Settings s = workAreaSettings();
    if (o.count) {
        Database db(databasePath(s), false);
        std::int64_t n = db.count(c);
        if (o.limit > 0) n = std::min(n, o.limit);
        out << n << "\n";
        return n ? kDone : kNothing;
    }
    const auto records = matches(o, s, c);
    if (records.empty()) return kNothing;
    if (o.output == "records") {
        for (const auto& r : records) out << r << "\r\n";
    } else if (o.output == "threads") {
        std::vector<std::string> ordered;
        std::vector<int> depths;
        for (auto& line : threads(records)) {
            ordered.push_back(std::move(line.record));
            depths.push_back(line.depth);
        }
        printTable(out, ordered, width, &depths);
    } else {
        printTable(out, records, width);
    }
    return kDone;
}

int inquiryCommand(const Options& o, std::ostream& out) {
    const Condition c = condition(o.query);
    const messages::Settings s = workAreaSettings();
    const std::string where = inquiryFileName(s);
    const auto records = matches(o, s, c);
    if (records.empty()) {
        out << "No record matches; " << where << " was left as it was.\n";
        return kNothing;
    }
    out << inquiryReport(writeInquiryFile(s, records, o.append), o.append);
    return kDone;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, int terminalWidth) {
    // The usage line comes first, as in the other programs' help; the description follows it.
    CLI::App app{"", "hdrbase"};
    app.get_formatter()->label("Usage", "usage");
    app.set_version_flag("--version", "hdrbase " + std::string(screenlib::info::version()));
    app.require_subcommand(1);
    app.footer(std::string(kDescription) + "\n" + kQueryHelp);
    Options o;
    auto* imp = app.add_subcommand("import", "store the header records of an import file (default DBDATAPATH\\A4-in.txt)");
    auto* fileOpt = imp->add_option("FILE", o.file, "the import file");
    imp->add_flag("--archive", o.archive,
                  "build the records of every saved-messages file in the archive ZIPPATH+ZIPNAME instead")
        ->excludes(fileOpt);
    auto* search = app.add_subcommand("search", "show the records that match the query");
    addQueryOptions(search, o);
    search
        ->add_option("--output", o.output,
                     "table (the default), records: the 164-character records, or threads: the table as\n"
                     "threads, each reply below the message it answers (see postview(1) for the rule)")
        ->check(CLI::IsMember({"table", "records", "threads"}));
    search->add_flag("--count", o.count, "print only how many records match");
    auto* inquiry = app.add_subcommand("inquiry", "write the matches as the inquiry file DBDATAPATH\\INQFILE for postrak");
    addQueryOptions(inquiry, o);
    inquiry->add_flag("--append", o.append, "add to the inquiry file instead of replacing it");

    if (argc <= 1) {
        out << app.help();
        return kDone;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e, out, err);
        err << "hdrbase: cannot read the command line: " << e.what() << " (hdrbase --help tells the usage)\n";
        return kFailed;
    }
    try {
        if (imp->parsed()) return importCommand(o, out, err);
        if (search->parsed()) return searchCommand(o, out, terminalWidth);
        return inquiryCommand(o, out);
    } catch (const Failure& f) {
        err << "hdrbase: " << f.what_failed() << ": " << f.what() << "\n";
    } catch (const SQLite::Exception& e) {
        err << "hdrbase: the database failed: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "hdrbase: " << e.what() << "\n";
    }
    return kFailed;
}

}  // namespace hdrbase
