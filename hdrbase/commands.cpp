// The commands of hdrbase: options, settings, the database's place, and what
// each command prints or writes.
#include "hdrbase/commands.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "hdrbase/database.h"
#include "hdrbase/fields.h"
#include "hdrbase/import.h"
#include "hdrbase/archive_messages.h"
#include "hdrbase/json_lines.h"
#include "hdrbase/query.h"
#include "hdrbase/record.h"
#include "hdrbase/table.h"
#include "hdrbase/threads.h"
#include "hdrbase/work_area.h"
#include "messages/inquiry_entry.h"
#include "messages/settings.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/cp437.h"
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

// The query language, its field line made from the field table.
std::string queryHelp() {
    // Made from kFields so that a text or date entry added to the table shows in the help by
    // itself. Number entries are left out here and have a line of their own below.
    std::string textFields;
    for (const Field& f : kFields)
        if (f.kind != FieldKind::Number) textFields += " " + std::string(f.name);
    return "Queries:\n"
           "  word \"a phrase\"      in any entry but the message number, or in the message's text;\n"
           "                       case and accents never matter\n"
           "  subject:word         in one entry:" + textFields + "\n"
           "  subject:\"a phrase\"   a phrase in one entry;  subject:(a OR b)  a group in one entry\n"
           "  body:word            in the message's text alone (indexed by the archive's import), also\n"
           "                       body:\"a phrase\" and body:(a OR b)\n"
           "  word*                words that begin so;  * alone matches every record\n"
           "  number:1207          a message number, or a range number:1200..1299 (either end may be left open)\n"
           "  date:1992-10         YYYY, YYYY-MM or YYYY-MM-DD, or a range date:1992-10..1992-11\n"
           "  a b   a AND b        both;   a OR b  either;   NOT a  not a;   ( )  group\n"
           "The operators are written in capitals: and, or, not are searched as words.\n"
           "Quote a query for the shell: hdrbase search 'subject:\"seed swap\" OR from:marta'\n";
}

constexpr const char* kFiles =
    "Files: postrak.set in the current directory (or DIR of -C DIR); the database\n"
    "DBDATAPATH\\HEADERNAME.db; the import file DBDATAPATH\\A4-in.txt; the inquiry file\n"
    "DBDATAPATH\\INQFILE; the archive ZIPPATH+ZIPNAME.\n";

// Printed below each command's help. The numbers are those of kDone, kNothing and kFailed in
// commands.h, so a change there needs one here too.
constexpr const char* kStatus =
    "Exit status: 0 done, 1 no match (search, inquiry) or a line refused (import), 2 failure.";

// The shell has already taken its own quotes away, so a phrase needs quotes that survive it. The
// arguments subject:"seed swap", OR and from:marta come out as one query, subject:"seed swap" OR
// from:marta.
std::string joined(const std::vector<std::string>& words) {
    std::string q;
    for (const auto& w : words) q += (q.empty() ? "" : " ") + w;
    return q;
}

// The query of the command line; a word that is an operator in lower case is
// searched as a word, and one line on `err` says so.
Condition condition(const std::vector<std::string>& words, std::ostream& err) {
    Condition c;
    try {
        // A QueryError is turned into a Failure because run() prints a Failure as what failed and
        // why, whereas a plain exception would lose the first half.
        c = translate(joined(words));
    } catch (const QueryError& e) {
        throw Failure("cannot read the query", e.what());
    }
    const auto& ops = c.lowerCaseOperators;
    if (!ops.empty()) {
        std::string quoted, capitals;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            // The last separator is " and ", those before it are commas. With the operators and,
            // or, not, the note quotes "and", "or" and "not", while the capitals are parted by
            // commas alone: AND, OR, NOT.
            const char* sep = i == 0 ? "" : i + 1 == ops.size() ? " and " : ", ";
            quoted += sep + ("\"" + ops[i] + "\"");
            std::string upper = ops[i];
            // The cast to unsigned char is needed because toupper is undefined for a negative
            // value, which a plain char above 127 can be.
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            capitals += (i == 0 ? "" : ", ") + upper;
        }
        err << "hdrbase: note: " << quoted << (ops.size() == 1 ? " was searched as a word; the operator is written "
                                                                : " were searched as words; the operators are written ")
            << capitals << "\n";
    }
    return c;
}

struct ImportOptions {
    // Left empty when no FILE is given; importCommand then takes A4-in.txt under DBDATAPATH.
    std::string file;
    bool archive = false;
};

// What search and inquiry share: the query, how many matches and their order.
struct QueryOptions {
    std::vector<std::string> query;
    std::int64_t limit = 0;  // 0: all
    std::string sort = "date";
    bool reverse = false;

    // The name was checked against the sortable fields when the command line was parsed, and the
    // default, date, goes through the same look-up. The database adds date, file and number behind
    // this key, so records with equal keys still come in a fixed order.
    Sort order() const { return {findField(sort), reverse}; }
    // No value means that the SELECT gets no LIMIT clause at all. The 0 that stands for this can't
    // come from the command line, since kRecordCount refuses it.
    std::optional<std::int64_t> atMost() const { return limit > 0 ? std::optional(limit) : std::nullopt; }
};

// Derived from QueryOptions so that addQueryOptions can fill the shared part through a reference,
// while each command adds its own options beside it.
struct SearchOptions : QueryOptions {
    std::string output = "table";
    bool count = false;
    bool snippets = false;
};

struct InquiryOptions : QueryOptions {
    bool append = false;
};

struct ShowOptions : QueryOptions {
    bool raw = false;
};

// --limit: a whole number of records, 1 or more; said so when it is not one.
const CLI::Validator kRecordCount(
    [](std::string& value) -> std::string {
        // Leading zeros don't count towards the length. A value of zeros alone has no significant
        // digit, gives npos and is refused. At most 18 significant digits are let through because
        // a 64-bit signed number holds any of those, but not every number of 19.
        const std::size_t significant = value.find_first_not_of('0');
        const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        if (digits && significant != std::string::npos && value.size() - significant <= 18) return "";
        // For a CLI11 validator an empty string means that the value is accepted, and any other
        // string is the message of the error.
        return "takes how many records at most: a whole number, 1 or more (not \"" + value + "\")";
    },
    "");

// The parser keeps references to the members of o and writes to them only when it parses, so o
// must live at least until then.
void addQueryOptions(CLI::App* cmd, QueryOptions& o) {
    cmd->add_option("--limit", o.limit, "at most this many records (a whole number, 1 or more)")
        ->type_name("N")
        ->check(kRecordCount);
    // The names offered come from the field table, so --sort can't accept a field that findField
    // doesn't know or that isn't marked sortable.
    std::vector<std::string> sortable;
    for (const Field& f : kFields)
        if (f.sortable) sortable.emplace_back(f.name);
    cmd->add_option("--sort", o.sort, "sort by this field, then by date, file and number (the default: date)")
        ->type_name("FIELD")
        ->check(CLI::IsMember(sortable));
    cmd->add_flag("--reverse", o.reverse, "turn the order round (--reverse alone: newest first)");
    cmd->add_option("QUERY", o.query, "what to find (see Queries below)");
    cmd->footer(queryHelp() + "\n" + kStatus);
}

// Where a run that waits for the database says so: standard error, when it is a terminal.
std::ostream* waitNotes(std::ostream& err) { return ::isatty(2) == 1 ? &err : nullptr; }

// The database isn't opened here but by the importer, through the callback, when it first needs
// it. The connection belongs to this function and so outlives the importer's use of the reference.
// A second call of the callback would replace the Database and leave the first reference dangling,
// so an import must open it once.
int importCommand(const ImportOptions& o, std::ostream& out, std::ostream& err) {
    const messages::Settings s = workAreaSettings();
    const std::string dbPath = databasePath(s);
    std::unique_ptr<Database> db;
    const OpenDatabase open = [&]() -> Database& {
        db = std::make_unique<Database>(dbPath, true, waitNotes(err));
        return *db;
    };
    ImportCounts c;
    // The parser refuses --archive together with FILE, so a file name is never silently dropped
    // here.
    if (o.archive)
        c = importArchive(open, s.ZIPPATH + s.ZIPNAME, err, ::isatty(2) == 1);
    else
        c = importFile(open, o.file.empty() ? s.DBDATAPATH + "\\A4-in.txt" : o.file, err);
    out << c.added << " records added, " << c.present << " already present, " << c.refused << " refused";
    if (c.archive)
        out << "; " << c.indexed << (c.indexed == 1 ? " member" : " members") << " indexed, " << c.passed
            << " passed over, " << c.gone << " gone";
    out << ".\n";
    // One refused line is enough for status 1, even when other records were added, so a script
    // must not read 1 as nothing stored.
    return c.refused ? kNothing : kDone;
}

// The connection is a local and closes on return. The inquiry command therefore no longer holds
// the database while it writes its file.
std::vector<std::string> matches(const QueryOptions& o, const messages::Settings& s, const Condition& c,
                                 std::ostream& err) {
    Database db(databasePath(s), false, waitNotes(err));
    return db.find(c, o.order(), o.atMost());
}

// The host path of the archive ZIPPATH+ZIPNAME.
std::string archivePath(const messages::Settings& s) { return archiveHost(s.ZIPPATH + s.ZIPNAME); }

// The indexes of the `count` places that placeOf(i) gives that are indexed,
// in the archive's order: member by member, each from its front, so that the
// next message is mostly in the piece of a deflated member read for the one
// before.
template <typename PlaceOf>
std::vector<std::size_t> inArchiveOrder(std::size_t count, PlaceOf placeOf) {
    // The result holds indexes into the caller's list, not places, so what is read can be put back
    // beside its match. For the places member 2 offset 0, member 1 offset 500, one that is gone,
    // and member 1 offset 0, it is 3, 1, 0: the third is left out.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i)
        if (placeOf(i).state == RecordPlace::State::Indexed) order.push_back(i);
    // Stable, so that matches with the same member and offset keep the order they came in.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Place &x = placeOf(a).place, &y = placeOf(b).place;
        return std::tie(x.member.id, x.offset) < std::tie(y.member.id, y.offset);
    });
    return order;
}

// The snippet of each match, from its message read out of the archive by its
// place; none for a record whose text is not indexed. A message that cannot
// be read now (its member changed since the import, the archive is gone)
// has none either, and a note on `err` says why, once for each member.
std::vector<std::optional<Snippet>> snippetsOf(Database& db, const std::vector<Match>& found,
                                               const std::vector<RecordPlace>& places, const Condition& c,
                                               const messages::Settings& s, std::ostream& err) {
    // One slot for each match, at the same index as in found and places. A slot left untouched
    // means no snippet, so every early way out below still gives a list of the right length.
    std::vector<std::optional<Snippet>> snippets(found.size());
    // A query without words to look for in the text can have no hit, so the archive isn't opened
    // for it.
    if (c.hitTerms.empty()) return snippets;
    std::unique_ptr<ArchiveMessages> archive;  // opened for the first message with a place
    std::set<std::string> noted;
    std::string bytes, why;
    for (const std::size_t i : inArchiveOrder(found.size(), [&](std::size_t k) -> const RecordPlace& { return places[k]; })) {
        const RecordPlace& rp = places[i];
        const std::string& member = rp.place.member.entry.name;
        // Once a member is known to have changed, its other messages are skipped without a read,
        // since their places come from the same outdated directory entry.
        if (noted.count(member)) continue;
        try {
            if (!archive) archive = std::make_unique<ArchiveMessages>(archivePath(s));
        } catch (const Failure& f) {
            err << "hdrbase: note: no snippets: " << screenlib::caretForm(f.what_failed()) << ": " << f.what() << "\n";
            // Leaves the loop, not just this message: an archive that can't be opened now would
            // fail again for each one. The snippets stay empty and the search still prints its
            // matches.
            break;
        }
        switch (archive->read(db, rp.place, bytes, why)) {
        case ArchiveMessages::Outcome::Read: snippets[i] = findSnippet(messageLines(bytes), c.hitTerms); break;
        case ArchiveMessages::Outcome::Changed:
            noted.insert(member);
            err << "hdrbase: note: no snippets from " << pcLine(member)
                << ": it changed in the archive since it was indexed; run hdrbase import --archive\n";
            break;
        // Unlike a changed member, this one isn't added to noted, so its other messages are still
        // tried and each failure gets its own note.
        case ArchiveMessages::Outcome::Unreadable:
            err << "hdrbase: note: no snippet for " << recordName(found[i].record) << ": " << why << "\n";
            break;
        }
    }
    return snippets;
}

int searchCommand(const SearchOptions& o, std::ostream& out, std::ostream& err, int width, bool terminal) {
    // The query is translated before the settings are read or the database is opened, so a mistake
    // in it is reported first.
    const Condition c = condition(o.query, err);
    const messages::Settings s = workAreaSettings();
    if (o.count) {
        Database db(databasePath(s), false, waitNotes(err));
        std::int64_t n = db.count(c);
        // The database counts all matches, so the limit is applied afterwards: 1500 matches with
        // --limit 100 print 100. --count returns here, so --output and --snippets have no effect
        // beside it.
        if (o.limit > 0) n = std::min(n, o.limit);
        out << n << "\n";
        return n ? kDone : kNothing;
    }
    Database db(databasePath(s), false, waitNotes(err));
    const auto found = db.matches(c, o.order(), o.atMost());
    if (found.empty()) return kNothing;
    if (o.output == "records") {
        // The record's bytes go out as stored, with no conversion to UTF-8, each ended by carriage
        // return and line feed.
        for (const auto& m : found) out << m.record << "\r\n";
        return kDone;
    }
    std::vector<RecordPlace> places;
    // The places cost a look-up for each match, so they are read only where they are used. JSON
    // needs them even without snippets, because each object is given its record's place.
    if (o.snippets || o.output == "json") places = db.placesOf(found);
    std::vector<std::optional<Snippet>> snippets;
    if (o.snippets) snippets = snippetsOf(db, found, places, c, s, err);
    if (o.output == "json") {
        for (std::size_t i = 0; i < found.size(); ++i) {
            const RecordPlace& rp = places[i];
            // A null place stands for a record that isn't indexed or is gone. A null snippet
            // pointer says that none were asked for, which differs from a pointer to an empty one:
            // asked for, but not found.
            out << jsonLine(found[i].record, rp.state == RecordPlace::State::Indexed ? &rp.place : nullptr,
                            o.snippets ? &snippets[i] : nullptr)
                << "\n";
        }
        return kDone;
    }
    std::vector<std::string> records;
    for (const auto& m : found) records.push_back(m.record);
    if (o.output == "threads") {
        // The rows in the threads' order, each with its own snippet.
        std::map<std::string, std::size_t> at;
        // The thread order gives back records, not indexes, so the record's bytes are the key to
        // its snippet. They can serve as one because the import stores a record only if no equal
        // one is there.
        for (std::size_t i = 0; i < records.size(); ++i) at.emplace(records[i], i);
        std::vector<std::string> ordered;
        std::vector<int> depths;
        std::vector<std::optional<Snippet>> orderedSnippets;
        for (auto& line : threads(records)) {
            // Must come before the move in the next statement, which may empty line.record and so
            // spoil the key. The ordered records, depths and snippets grow together and are
            // matched by index in the table.
            if (o.snippets) orderedSnippets.push_back(snippets[at.at(line.record)]);
            ordered.push_back(std::move(line.record));
            depths.push_back(line.depth);
        }
        printTable(out, ordered, width, &depths, o.snippets ? &orderedSnippets : nullptr, terminal);
        return kDone;
    }
    printTable(out, records, width, nullptr, o.snippets ? &snippets : nullptr, terminal);
    return kDone;
}

int inquiryCommand(const InquiryOptions& o, std::ostream& out, std::ostream& err) {
    const Condition c = condition(o.query, err);
    const messages::Settings s = workAreaSettings();
    const InquiryWritten w = writeInquiryFile(s, matches(o, s, c, err), o.append);
    // Records passed over are reported, but don't change the exit status by themselves; that
    // depends on the number of entries alone.
    for (const auto& why : w.passedOver) err << "hdrbase: " << why << "\n";
    if (w.entries == 0) {
        out << "No record matches; " << w.where << " was left as it was.\n";
        return kNothing;
    }
    out << inquiryReport(w, o.append);
    return kDone;
}

int showCommand(const ShowOptions& o, std::ostream& out, std::ostream& err) {
    const Condition c = condition(o.query, err);
    const messages::Settings s = workAreaSettings();
    Database db(databasePath(s), false, waitNotes(err));
    const auto found = db.matches(c, o.order(), o.atMost());
    if (found.empty()) return kNothing;
    std::unique_ptr<ArchiveMessages> archive;  // opened for the first message with a place
    std::set<std::string> changed;             // members reported once each
    // One message that can't be shown turns the status to kNothing for good, but the matches after
    // it are still printed.
    int status = kDone;
    bool first = true;

    // What became of one match: its message's bytes, or why there are none.
    struct Shown {
        RecordPlace place;
        ArchiveMessages::Outcome outcome = ArchiveMessages::Outcome::Read;
        std::string bytes, why;
    };
    // Printed in the order of the matches, the way each was found.
    auto print = [&](const Match& m, const Shown& r) {
        // Tested before the outcome, because a record without a place is never read and its
        // outcome still has the initial value Read.
        if (r.place.state != RecordPlace::State::Indexed) {
            err << "hdrbase: show: " << recordName(m.record)
                << (r.place.state == RecordPlace::State::Gone
                        ? " is no longer in the archive (its file was changed or taken out of it)\n"
                        : ": its text is not indexed; run hdrbase import --archive\n");
            status = kNothing;
            return;
        }
        switch (r.outcome) {
        case ArchiveMessages::Outcome::Read: break;
        case ArchiveMessages::Outcome::Changed:
            // The set keeps the note to one a member, while the status below is set for each
            // message concerned.
            if (changed.insert(r.place.place.member.entry.name).second)
                err << "hdrbase: show: " << screenlib::caretForm(r.place.place.member.entry.name)
                    << " changed in the archive since it was indexed; run hdrbase import --archive\n";
            status = kNothing;
            return;
        case ArchiveMessages::Outcome::Unreadable:
            err << "hdrbase: show: cannot read " << recordName(m.record) << " from the archive: " << r.why << "\n";
            status = kNothing;
            return;
        }
        const auto lines = messageLines(r.bytes);
        if (o.raw) {
            // As the finder's disk route appends it: the extracted path, then the lines.
            out << extractedPathOf(m.record) << "\r\n";
            for (const auto& l : lines) out << l << "\r\n";
        } else {
            if (!first) out << "\n";
            for (const auto& l : lines) out << pcLine(l) << "\n";
        }
        // Reached only by a message that was printed, so the blank line stands between messages
        // shown and a skipped one leaves no gap.
        first = false;
    };

    // The matches in batches of at most so many, or so many bytes of text,
    // their places read at once: each batch read in the archive's order
    // (inArchiveOrder), then printed in the matches' order.
    constexpr std::size_t kBatchRecords = 4096;
    constexpr std::uint64_t kBatchBytes = std::uint64_t{8} << 20;
    std::vector<Shown> batch;
    // The step is the number of matches taken, which can be smaller than the number of places
    // looked up; the rest are looked up again in the next round. With 5000 indexed messages of
    // 4096 bytes each, 2048 fill 8 MiB, so the batches hold 2048, 2048 and 904.
    for (std::size_t from = 0; from < found.size(); from += batch.size()) {
        std::vector<RecordPlace> places =
            db.placesOf(std::span(found).subspan(from, std::min(kBatchRecords, found.size() - from)));
        batch.clear();
        std::uint64_t bytes = 0;
        // The size is tested before a message is added, so a batch can pass kBatchBytes by its
        // last message. This also guarantees at least one match a batch, however long its text,
        // without which the outer loop would not advance.
        for (std::size_t k = 0; k < places.size() && bytes < kBatchBytes; ++k) {
            if (places[k].state == RecordPlace::State::Indexed) bytes += places[k].place.length;
            batch.emplace_back().place = std::move(places[k]);
        }
        const auto order =
            inArchiveOrder(batch.size(), [&](std::size_t i) -> const RecordPlace& { return batch[i].place; });
        // An archive that can't be opened is a failure only if some match needs it. With a
        // non-empty order the batch holds an indexed place, which is what ends the printing loop
        // in the handler.
        if (!order.empty() && !archive) {
            try {
                archive = std::make_unique<ArchiveMessages>(archivePath(s));
            } catch (const Failure&) {
                // What stood before the first message with a place is said as before.
                for (std::size_t i = 0; batch[i].place.state != RecordPlace::State::Indexed; ++i)
                    print(found[from + i], batch[i]);
                throw;
            }
        }
        // Each result is stored at its match's own index, so the reading order leaves no trace in
        // the output.
        for (const std::size_t i : order)
            batch[i].outcome = archive->read(db, batch[i].place.place, batch[i].bytes, batch[i].why);
        for (std::size_t i = 0; i < batch.size(); ++i) print(found[from + i], batch[i]);
    }
    return status;
}

// The first argument that is no option of hdrbase itself: the command.
const char* commandArgument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // The directory after -C must be stepped over, or it would be taken for the command: in -C
        // work search the answer is search. The joined form -Cwork needs no such step, as it
        // begins with a dash.
        if (a == "-C") {
            ++i;
            continue;
        }
        // An empty argument counts as a command, so run() reports it as an unknown one.
        if (a.empty() || a[0] != '-') return argv[i];
    }
    return nullptr;
}

// Lets run() tell a bare hdrbase --help, which must reach the parser, from a line that merely
// lacks its command.
bool asksForHelpOrVersion(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help" || a == "--version") return true;
    }
    return false;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, int terminalWidth,
        bool outIsTerminal) {
    // The usage line comes first, as in the other programs' help; the description follows it.
    CLI::App app{"", "hdrbase"};
    app.get_formatter()->label("Usage", "usage");
    app.set_help_flag("-h,--help", "show this text and end");
    app.set_version_flag("--version", "hdrbase " + std::string(screenlib::info::version()), "show the version number and end");
    // Exactly one command must be given. The dispatch at the end of run() relies on this when it
    // takes inquiry without a test.
    app.require_subcommand(1);
    std::vector<std::string> directories;
    // An option bound to a vector would otherwise take several values, and -C work search would
    // swallow the command as a second directory. One value for each -C, repeated as often as
    // wanted, keeps them apart.
    app.add_option("-C", directories, "run as if started in DIR (each -C from the one before)")
        ->type_name("DIR")
        ->type_size(1)
        ->allow_extra_args(false);

    ImportOptions io;
    auto* imp = app.add_subcommand("import", "store the header records of an import file (default DBDATAPATH\\A4-in.txt)");
    auto* fileOpt = imp->add_option("FILE", io.file, "the import file");
    imp->add_flag("--archive", io.archive,
                  "build the records of every saved-messages file in the archive ZIPPATH+ZIPNAME instead")
        ->excludes(fileOpt);
    imp->footer(std::string(kFiles) + kStatus);

    SearchOptions so;
    auto* search = app.add_subcommand("search", "show the records that match the query");
    addQueryOptions(search, so);
    search
        ->add_option("--output", so.output,
                     "table (the default), records: the 164-character records, threads: the table as\n"
                     "threads, each reply below the message it answers (see postview(1) for the rule),\n"
                     "or json: JSON Lines, an object a match")
        ->type_name("FORM")
        ->check(CLI::IsMember({"table", "records", "threads", "json"}));
    search->add_flag("--count", so.count, "print only how many records match");
    search->add_flag("--snippets", so.snippets,
                     "under each match, the line of its message's text with the first hit of the\n"
                     "query's words of the text (in bold on a terminal)");

    InquiryOptions qo;
    auto* inquiry = app.add_subcommand("inquiry", "write the matches as the inquiry file DBDATAPATH\\INQFILE for postrak");
    addQueryOptions(inquiry, qo);
    inquiry->add_flag("--append", qo.append, "add to the inquiry file instead of replacing it");

    ShowOptions wo;
    auto* show = app.add_subcommand("show", "print the messages that match, read from the archive by their places");
    addQueryOptions(show, wo);
    show->add_flag("--raw", wo.raw,
                   "the bytes as postrak's disk route appends them: the line ptrktemp\\FILE, then the message's "
                   "lines, each ended by carriage return and line feed");

    std::string commands;
    // With an empty filter this gives all the commands defined, not just those parsed, so it must
    // stay below the last add_subcommand. The list is used in the help and in both messages below.
    for (const CLI::App* sub : app.get_subcommands({})) commands += (commands.empty() ? "" : ", ") + sub->get_name();
    app.footer(std::string(kDescription) + "\nCommands: " + commands + "; hdrbase COMMAND --help tells one.\n\n" +
               queryHelp() + "\n" + kFiles + kStatus);

    const char* command = commandArgument(argc, argv);
    const auto subs = app.get_subcommands({});
    // Checked ahead of the parser so that a mistyped command is answered with the list of
    // commands.
    if (command &&
        std::none_of(subs.begin(), subs.end(), [&](const CLI::App* sub) { return sub->get_name() == command; })) {
        err << "hdrbase: unknown command \"" << command << "\"; commands: " << commands << "\n";
        return kFailed;
    }
    if (!command && !asksForHelpOrVersion(argc, argv)) {
        err << "usage: hdrbase [-C DIR] COMMAND [OPTIONS] [ARGUMENTS]\ncommands: " << commands
            << " (hdrbase --help tells them all, hdrbase COMMAND --help one)\n";
        return kFailed;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help or the version as a ParseError too, with exit code 0.
        // Its own exit() prints the text, and the run counts as done.
        if (e.get_exit_code() == 0) return app.exit(e, out, err);
        const CLI::App* sub = imp->parsed()       ? imp
                              : search->parsed()  ? search
                              : inquiry->parsed() ? inquiry
                              : show->parsed()    ? show
                                                  : nullptr;
        err << "hdrbase: cannot read the command line: " << e.what() << " (hdrbase "
            << (sub ? sub->get_name() + " " : std::string()) << "--help tells the usage)\n";
        return kFailed;
    }
    // -C changes the directory for this run alone: the caller's is given back
    // after it (O_PATH: even a directory that cannot be read).
    struct ReturnHere {
        // Opened before the first chdir below, and kept as a descriptor rather than a path. The
        // destructor runs on every way out from here on, after the command has finished, so the
        // relative paths a command uses are still resolved in the -C directory.
        int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ~ReturnHere() {
            if (fd < 0) return;
            // A destructor has no way to report a failure to the caller, so the result is taken
            // and dropped.
            [[maybe_unused]] const int rc = ::fchdir(fd);
            ::close(fd);
        }
    } returnHere;
    // Each step starts from where the one before ended: -C a -C b leads to a/b. This comes before
    // the dispatch because the commands read their settings from the current directory.
    for (const std::string& dir : directories) {
        if (::chdir(dir.c_str()) != 0) {
            err << "hdrbase: cannot change to the directory " << dir << " (from " << currentDirectory()
                << "): " << std::strerror(errno) << "\n";
            return kFailed;
        }
    }
    // The order of the handlers matters: SQLite::Exception derives from std::runtime_error, so the
    // handler for std::exception must come last or it would take the database's errors as well.
    try {
        if (imp->parsed()) return importCommand(io, out, err);
        if (search->parsed()) return searchCommand(so, out, err, terminalWidth, outIsTerminal);
        if (show->parsed()) return showCommand(wo, out, err);
        return inquiryCommand(qo, out, err);
    } catch (const Failure& f) {
        err << "hdrbase: " << screenlib::caretForm(f.what_failed()) << ": " << f.what() << "\n";
    } catch (const SQLite::Exception& e) {
        err << "hdrbase: the database failed: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "hdrbase: " << e.what() << "\n";
    }
    // Reached only from the handlers above, since each command returns its own status.
    return kFailed;
}

}  // namespace hdrbase
