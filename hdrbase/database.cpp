// The header database on SQLite: the tables, the check that a file is ours,
// the import transaction and the queries.
#include "hdrbase/database.h"

#include <SQLiteCpp/Transaction.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "hdrbase/record.h"
#include "hdrbase/index_threads.h"
#include "screenlib/host/blanks.h"

namespace hdrbase {

namespace {

// SQLite counts the memory it holds under one lock of the whole process,
// taken at every allocation: the threads that build the text index would
// wait on it more than they work. Nothing here reads those counts. Set
// before SQLite starts, which the first connection does.
const bool kNoMemoryCounts = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();

// "HDRB": the mark of this program's databases, and the version of their tables.
constexpr int kApplicationId = 0x48445242;
// Format 1 held the records and their index; format 2 adds the tables of the
// messages' text, with its index in one table; format 3 keeps that index in
// kTextShards tables. A database of format 1 is given those of format 3 when
// it is opened; one of format 2 is read and written as it is.
constexpr int kFormat = 3;
constexpr int kOneTableFormat = 2;
// The tables of the text index of a database of format 3: as many threads
// build them at a database's first import of the text.
constexpr int kTextShards = 4;

// The memory the full-text index gathers an import's terms in.
constexpr int kIndexMemory = 32 * 1024 * 1024;
// The same for the index of the messages' text, which takes some twenty times the terms.
constexpr int kTextIndexMemory = 64 * 1024 * 1024;

// The record bytes themselves, beside them the message number and the date as
// numbers for the ranges, and a contentless full-text index of the text
// entries (all but the number), case and accents folded. The key index finds
// a record already stored: by its file name first, so that the records of one
// saved-messages file stand together and an import touches few pages. The date
// has an index; the number's (numberIndex) is added beside these tables. The
// columns come from the field table; the text is that of format 1, byte for
// byte.
std::string headerTextDeclaration(const std::string& name);
std::string schema() {
    std::string s =
        "\nCREATE TABLE header (\n"
        "    id INTEGER PRIMARY KEY,\n"
        "    record BLOB NOT NULL,\n"
        "    digest INTEGER NOT NULL";
    forEachValueField([&](const Field& f) { s += ",\n    " + std::string(f.valueColumn) + " INTEGER"; });
    s += "\n);\n"
         "CREATE INDEX header_key ON header(substr(record, 1, 12), digest);\n"
         "CREATE INDEX header_day ON header(day);\n"
         "\n" +
         headerTextDeclaration("header_text");
    return s;
}

// The columns of the records' index, one a text entry, as its declaration names them.
std::string headerTextColumns() {
    std::string s, separator;
    for (const Field& f : kFields) {
        if (f.textColumn.empty()) continue;
        s += separator + std::string(f.textColumn);
        separator = ", ";
    }
    return s;
}

std::string headerTextDeclaration(const std::string& name) {
    return "CREATE VIRTUAL TABLE " + name + " USING fts5(\n    " + headerTextColumns() +
           ",\n    content='', columnsize=0, tokenize='" + std::string(kTokenizer) + " " + kTokenizerOptions[0] + " " +
           kTokenizerOptions[1] + "'\n);\n";
}

// The tables of the messages' text (format 2). The archive is the store of
// the text: the database keeps each indexed member as its directory gave it
// (to pass over an unchanged member, and to tell a changed one from the one
// indexed) with its access points, each record's place (the bytes of its
// message's lines in the member's text), and a contentless full-text index
// of the text whose row is the place's. A place whose member is null is that
// of a record no longer in the archive. A place made anew takes a new row
// (never one used before), so that what the index still holds of a message
// read before matches no record.
std::string textTables(int shards);
std::string textSchema() {
    return "\nCREATE TABLE member (\n"
           "    id INTEGER PRIMARY KEY,\n"
           "    name BLOB NOT NULL UNIQUE,\n"
           "    crc INTEGER NOT NULL,\n"
           "    compressed_size INTEGER NOT NULL,\n"
           "    size INTEGER NOT NULL,\n"
           "    header_offset INTEGER NOT NULL,\n"
           "    method INTEGER NOT NULL,\n"
           "    points BLOB NOT NULL DEFAULT x''\n"
           ");\n"
           "CREATE TABLE place (\n"
           "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
           "    record INTEGER NOT NULL UNIQUE,\n"
           "    member INTEGER,\n"
           "    offset INTEGER,\n"
           "    length INTEGER\n"
           ");\n"
           "CREATE INDEX place_member ON place(member);\n" +
           textTables(kTextShards);
}

// The tables of the text index: a message's text is in the one that its
// place's row modulo their number picks.
std::string textTables(int shards) {
    std::string s;
    for (int k = 0; k < shards; ++k) s += textTableDeclaration(textTable(k));
    return s;
}

// The index of the message number, which finds one message of a large file
// (file:NAME number:N, as show is asked) without reading every record of that
// file. Databases made before it gain it when opened; it is no part of the
// format, which it leaves readable by every hdrbase of format 2.
constexpr const char* kNumberIndex = "header_number";
std::string numberIndex() { return std::string("CREATE INDEX IF NOT EXISTS ") + kNumberIndex + " ON header(num);\n"; }

// Entry `entry` of a record as the index takes it: the result of `bind`
// given its UTF-8 text.
template <typename Bind>
void withEntryText(std::string_view record, std::size_t entry, Bind bind) {
    std::string_view raw = entryBytes(record, entry);
    // Printable ASCII is its own UTF-8: most entries need no conversion.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        raw = screenlib::withoutBlanksAround(raw);
        bind(raw);
        return;
    }
    const std::string text = pcText(raw);
    bind(std::string_view(text));
}

// hdrbase_entry(record, n): the text of entry n of a record, as the index
// takes it. An import that fills the index here fills it with one statement
// over all the rows it added, which the full-text index takes far faster
// than row by row.
void entryText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const int entry = sqlite3_value_int(argv[1]);
    if (!bytes || entry < 0 || entry >= static_cast<int>(kFields.size())) {
        sqlite3_result_null(ctx);
        return;
    }
    withEntryText(std::string_view(bytes, static_cast<std::size_t>(size)), static_cast<std::size_t>(entry),
                  [&](std::string_view text) {
                      sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                  });
}

// A record's text entries as the values of an insert into the records' index,
// from the second on (what indexStatement gives each row).
void bindEntries(sqlite3_stmt* insert, std::string_view record) {
    int value = 2;
    for (const Field& f : kFields) {
        if (f.textColumn.empty()) continue;
        withEntryText(record, fieldIndex(f), [&](std::string_view text) {
            sqlite3_bind_text(insert, value, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        });
        ++value;
    }
}

std::string indexStatement() {
    std::string columns, values;
    for (const Field& f : kFields) {
        if (f.textColumn.empty()) continue;
        columns += ", " + std::string(f.textColumn);
        values += ", hdrbase_entry(record, " + std::to_string(fieldIndex(f)) + ")";
    }
    return "INSERT INTO header_text(rowid" + columns + ") SELECT id" + values + " FROM header WHERE id >= ?";
}

std::string insertStatement() {
    std::string columns, values;
    forEachValueField([&](const Field& f) {
        columns += ", " + std::string(f.valueColumn);
        values += ", ?";
    });
    return "INSERT INTO header(record, digest" + columns + ") VALUES (?, ?" + values + ")";
}

// The key of one field: text entries as text without regard to case.
std::string sortKey(const Field& f, bool reverse) {
    std::string key = f.kind == FieldKind::Text
                          ? "CAST(substr(h.record, " + std::to_string(f.entry.column) + ", " +
                                std::to_string(f.entry.width) + ") AS TEXT) COLLATE NOCASE"
                          : "h." + std::string(f.valueColumn);
    return reverse ? key + " DESC" : key;
}

std::string orderBy(Sort sort) {
    if (!sort.by) sort.by = &kFields[kDate];
    std::string keys;
    for (const Field* f : {sort.by, &kFields[kDate], &kFields[kFile], &kFields[kNumber]}) {
        const std::string key = sortKey(*f, sort.reverse);
        if (keys.find(key) == std::string::npos) keys += key + ", ";
    }
    return keys + (sort.reverse ? "h.id DESC" : "h.id");
}

std::vector<std::string> records(SQLite::Statement& st) {
    std::vector<std::string> out;
    while (st.executeStep()) {
        const SQLite::Column col = st.getColumn(0);
        out.emplace_back(static_cast<const char*>(col.getBlob()), static_cast<std::size_t>(col.getBytes()));
    }
    return out;
}

void bindAll(SQLite::Statement& st, const Condition& c, int first = 1) {
    int i = first;
    for (const auto& v : c.values) {
        if (const auto* n = std::get_if<std::int64_t>(&v))
            st.bind(i++, static_cast<std::int64_t>(*n));
        else
            st.bind(i++, std::get<std::string>(v));
    }
}

std::string minutes(std::chrono::milliseconds t) {
    const auto m = std::chrono::duration_cast<std::chrono::minutes>(t).count();
    if (m >= 1) return std::to_string(m) + (m == 1 ? " minute" : " minutes");
    return std::to_string(t.count()) + " ms";
}

// Why the journal beside the database cannot be opened; empty when there is
// none, or it opens.
std::string journalProblem(const std::string& journal) {
    struct stat st;
    if (::lstat(journal.c_str(), &st) != 0) return "";
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return "";
}

int openFlags(const std::string& path, bool create) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT && create) return SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (errno == ENOENT) throw Failure("cannot open the database " + path, "it does not exist (hdrbase import makes it)");
        throw Failure("cannot open the database " + path, std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) throw Failure("cannot open the database " + path, "it is a directory");
    return SQLite::OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
}

// `change` in a write transaction of its own, rolled back when it throws.
template <typename Change>
void writing(SQLite::Database& db, Change change) {
    db.exec("BEGIN IMMEDIATE");
    try {
        change();
        db.exec("COMMIT");
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
}

}  // namespace

Database::Database(const std::string& hostPath, bool create, std::ostream* waitNotes) try
    : path_(hostPath), waitNotes_(waitNotes), db_(hostPath, openFlags(hostPath, create)) {
    sqlite3_busy_handler(db_.getHandle(), &Database::onBusy, this);
    const auto foreign = [&](const std::string& why) { return Failure("cannot use the database " + path_, why); };
    int app = 0, tables = 0;
    try {
        // One statement, so one read of the file: a first import beside this
        // one may make the tables between two reads, and the mark read before
        // them with the tables read after would say another program's file.
        SQLite::Statement st(db_, "SELECT (SELECT application_id FROM pragma_application_id), "
                                  "(SELECT count(*) FROM sqlite_master)");
        st.executeStep();
        app = st.getColumn(0).getInt();
        tables = st.getColumn(1).getInt();
    } catch (const SQLite::Exception& e) {
        const std::string why = reason(e);
        if (why != e.what()) throw foreign(why);
        throw foreign(std::string("it is not a database of hdrbase (") + e.what() + ")");
    }
    if (app == 0 && tables == 0 && create) {
        // A new file: two first imports at once make the tables only once.
        writing(db_, [&] {
            if (db_.execAndGet("PRAGMA application_id").getInt() != 0) return;
            db_.exec(schema() + textSchema() + numberIndex());
            db_.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
            db_.exec("PRAGMA user_version = " + std::to_string(kFormat));
        });
        app = kApplicationId;
    }
    if (app != kApplicationId) throw foreign("it is not a database of hdrbase; it was left as it is");
    const int format = db_.execAndGet("PRAGMA user_version").getInt();
    if (format != kFormat && format != kOneTableFormat && format != 1)
        throw foreign("its tables are of format " + std::to_string(format) + ", this hdrbase reads formats " +
                      std::to_string(kOneTableFormat) + " and " + std::to_string(kFormat) +
                      " (and brings format 1 to the latter)");
    // The mark and the format number are not enough: the tables must be the ones this hdrbase reads.
    const std::string layout = db_.execAndGet(
        "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('header') ORDER BY cid)").getString();
    std::string columns = "id,record,digest";
    forEachValueField([&](const Field& f) { columns += "," + std::string(f.valueColumn); });
    const int shards = format == kOneTableFormat ? 1 : kTextShards;
    bool textTables = db_.tableExists("member") && db_.tableExists("place");
    for (int k = 0; k < shards; ++k) textTables = textTables && db_.tableExists(textTable(k));
    if (layout != columns || !db_.tableExists("header_text") || (format != 1 && !textTables))
        throw foreign("it bears the mark of hdrbase's databases (format " + std::to_string(format) +
                      "), but its tables are not the ones hdrbase makes; it was left as it is");
    if (format == 1) upgrade(format);
    textShards_ = shards;
    addNumberIndex();
    // Every run reads and writes through 2 MiB of pages, so that its memory
    // stays flat whatever the number of records: a count of a million
    // records is no slower for it, and an import hardly (the records' index
    // pages that it reads again are in the system's cache).
    db_.exec("PRAGMA cache_size = -2048");
    // Callable from the program's own statements only, never from a schema or a trigger.
    if (sqlite3_create_function_v2(db_.getHandle(), "hdrbase_entry", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, entryText, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw Failure("cannot use the database " + path_, sqlite3_errmsg(db_.getHandle()));
} catch (const SQLite::Exception& e) {
    throw Failure("cannot open the database " + hostPath, reasonFor(hostPath, e));
}

Database::~Database() = default;

// Format 1 to 2: the text's tables added, the records as they are. Two runs
// at once add them once.
void Database::upgrade(int format) {
    try {
        writing(db_, [&] {
            if (db_.execAndGet("PRAGMA user_version").getInt() != format) return;
            db_.exec(textSchema());
            db_.exec("PRAGMA user_version = " + std::to_string(kFormat));
        });
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot use the database " + path_,
                      "its tables are of format " + std::to_string(format) + ", to which this hdrbase adds those of " +
                          "the messages' text (format " + std::to_string(kFormat) + "), but it could not: " + reason(e));
    }
}

// The number's index, made over the records of a database that has none;
// two runs at once make it once.
void Database::addNumberIndex() {
    const auto present = [&] {
        SQLite::Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        st.bind(1, kNumberIndex);
        return st.executeStep();
    };
    // A database that this run may only read (a file without write permission
    // for it) is searched without the index, as before the index existed.
    if (present() || sqlite3_db_readonly(db_.getHandle(), "main") == 1) return;
    try {
        writing(db_, [&] {
            if (!present()) db_.exec(numberIndex());
        });
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot use the database " + path_,
                      "this hdrbase adds an index of the message numbers to it, but it could not: " + reason(e));
    }
}

// SQLite asks again and again while another holds the database; a pause of a
// few milliseconds at first, then of 50, until busyTimeout has passed.
int Database::onBusy(void* self, int count) {
    auto& d = *static_cast<Database*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) d.busySince_ = now;
    const auto waited = now - d.busySince_;
    if (waited >= busyTimeout) return 0;
    if (d.waitNotes_ && !d.waitNoted_ && waited >= std::chrono::seconds(1)) {
        d.waitNoted_ = true;
        *d.waitNotes_ << "hdrbase: waiting for another run of hdrbase (or another program) to let go of the database "
                      << d.path_ << " (at most " << minutes(busyTimeout) << ")\n"
                      << std::flush;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 + count : 50));
    return 1;
}

std::string Database::reason(const SQLite::Exception& e) const { return reasonFor(path_, e); }

std::string Database::reasonFor(const std::string& path, const SQLite::Exception& e) {
    const int code = e.getErrorCode();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return "the database is busy: another run has held it for " + minutes(busyTimeout) +
               ", as long as hdrbase waits; try again when that run is done";
    if (code == SQLITE_CANTOPEN || code == SQLITE_IOERR) {
        const std::string journal = path + "-journal";
        const std::string why = journalProblem(journal);
        if (!why.empty()) return "its journal " + journal + " cannot be opened: " + why;
    }
    return e.what();
}

void Database::Finalize::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

sqlite3_stmt* Database::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db_.getHandle(), sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) throw SQLite::Exception(db_.getHandle(), rc);
    return st;
}

void Database::prepareInserts() {
    if (insert_) return;
    lookUp_.reset(prepare("SELECT id, record FROM header WHERE substr(record, 1, 12) = ? AND digest = ?"));
    insert_.reset(prepare(insertStatement().c_str()));
    place_.reset(prepare("INSERT OR REPLACE INTO place(record, member, offset, length) VALUES (?, ?, ?, ?)"));
    body_.clear();
    for (int k = 0; k < textShards_; ++k)
        body_.emplace_back(prepare(("INSERT INTO " + textTable(k) + "(rowid, body) VALUES (?, ?)").c_str()));
    index_ = std::make_unique<SQLite::Statement>(db_, indexStatement());
}

namespace {

// The setting `key` of full-text index `table` as it stands: its own, else
// the index's default.
int indexSetting(SQLite::Database& db, const std::string& table, const std::string& key, int byDefault) {
    SQLite::Statement st(db, "SELECT v FROM \"" + table + "_config\" WHERE k = ?");
    st.bind(1, key);
    return st.executeStep() ? st.getColumn(0).getInt() : byDefault;
}

void setIndexSetting(SQLite::Database& db, const std::string& table, const std::string& key, int value) {
    db.exec("INSERT INTO " + table + "(" + table + ", rank) VALUES('" + key + "', " + std::to_string(value) + ")");
}

}  // namespace

Database::Import::Import(Database& db) : db_(db) {
    db_.prepareInserts();
    try {
        db_.db_.exec("BEGIN IMMEDIATE");
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store records in the database " + db_.path_, db_.reason(e) + "; nothing was stored");
    }
    firstId_ = db_.db_.execAndGet("SELECT coalesce(max(id), 0) + 1 FROM header").getInt64();
    // The first records and the first text that the database takes are
    // indexed on threads of their own (index_threads.h), but not on a
    // connection that has read the indexes already: what a full-text table
    // has read stays with the connection, which would not see the table
    // replaced. Else the rows go into the tables here, one by one: the
    // full-text index gathers their terms in memory and writes them out as
    // one segment whenever they pass the index's setting; its default of
    // 1 MiB makes a large import on this thread write hundreds of small
    // segments and merge them again and again, which cost half the import of
    // a GB archive. 32 MiB holds some 60,000 records' terms. The setting is
    // the index's own, stored with it, and rolls back with this transaction
    // like the rows.
    SQLite::Statement empty(db_.db_, "SELECT NOT EXISTS (SELECT 1 FROM header), NOT EXISTS (SELECT 1 FROM place)");
    empty.executeStep();
    if (!db_.textRead_ && empty.getColumn(0).getInt())
        headers_ = std::make_unique<IndexBuilder>(headerTextDeclaration, headerTextColumns(), bindEntries);
    else
        setIndexMemory("header_text", kIndexMemory);
    if (!db_.textRead_ && empty.getColumn(1).getInt())
        shards_ = std::make_unique<TextShards>(db_.textShards_);
    else
        for (int k = 0; k < db_.textShards_; ++k) setIndexMemory(textTable(k), kTextIndexMemory);
}

// The index's memory for terms, stored with the index: written only when it
// differs (or is the index's default, unwritten), since each writing of it
// also rewrites the index's own record.
void Database::Import::setIndexMemory(const std::string& table, int bytes) {
    if (indexSetting(db_.db_, table, "hashsize", -1) != bytes) setIndexSetting(db_.db_, table, "hashsize", bytes);
}

Database::Import::~Import() {
    if (done_) return;
    try {
        db_.db_.exec("ROLLBACK");
    } catch (const SQLite::Exception&) {
        // A failed statement may already have ended the transaction.
    }
}

namespace {

// A statement's result code, thrown when it is a failure.
int checked(sqlite3* h, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw SQLite::Exception(h, rc);
    return rc;
}

}  // namespace

bool Database::Import::add(std::string_view record) { return store(record).added; }

Database::Import::Stored Database::Import::store(std::string_view record) {
    sqlite3* const h = db_.db_.getHandle();
    const auto check = [&](int rc) { return checked(h, rc); };
    const std::int64_t d = digest(record);
    sqlite3_stmt* const look = db_.lookUp_.get();
    const int keyLength = static_cast<int>(std::min<std::size_t>(record.size(), 12));
    check(sqlite3_bind_blob(look, 1, record.data(), keyLength, SQLITE_STATIC));
    check(sqlite3_bind_int64(look, 2, d));
    bool present = false;
    std::int64_t id = 0;
    while (!present && check(sqlite3_step(look)) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(look, 1));
        present = std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(look, 1))) == record;
        id = sqlite3_column_int64(look, 0);
    }
    sqlite3_reset(look);
    if (present) return {id, false};

    sqlite3_stmt* const ins = db_.insert_.get();
    check(sqlite3_bind_blob(ins, 1, record.data(), static_cast<int>(record.size()), SQLITE_STATIC));
    check(sqlite3_bind_int64(ins, 2, d));
    int column = 3;
    forEachValueField([&](const Field& f) {
        const auto v = valueOf(record, f);
        check(v ? sqlite3_bind_int64(ins, column, *v) : sqlite3_bind_null(ins, column));
        ++column;
    });
    const int rc = sqlite3_step(ins);
    sqlite3_reset(ins);
    check(rc);
    const std::int64_t row = sqlite3_last_insert_rowid(h);
    if (headers_) headers_->add(row, std::string(record));
    return {row, true};
}

std::vector<IndexedMember> Database::Import::members() {
    std::vector<IndexedMember> out;
    // Room for them at once: no row is above the last one.
    out.reserve(static_cast<std::size_t>(db_.db_.execAndGet("SELECT coalesce(max(id), 0) FROM member").getInt64()));
    // On SQLite's own interface, read straight into the entries: a second
    // import of a large archive reads every row, and the wrapper's objects of
    // each column cost more than the row.
    sqlite3* const h = db_.db_.getHandle();
    sqlite3_stmt* st = nullptr;
    checked(h, sqlite3_prepare_v2(
                   h, "SELECT id, name, crc, compressed_size, size, header_offset, method FROM member ORDER BY id", -1,
                   &st, nullptr));
    const std::unique_ptr<sqlite3_stmt, Finalize> owned(st);
    while (checked(h, sqlite3_step(st)) == SQLITE_ROW) {
        IndexedMember& m = out.emplace_back();
        m.id = sqlite3_column_int64(st, 0);
        const auto* name = static_cast<const char*>(sqlite3_column_blob(st, 1));
        m.entry.name.assign(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        m.entry.crc = static_cast<std::uint32_t>(sqlite3_column_int64(st, 2));
        m.entry.compressedSize = static_cast<std::uint64_t>(sqlite3_column_int64(st, 3));
        m.entry.size = static_cast<std::uint64_t>(sqlite3_column_int64(st, 4));
        m.entry.headerOffset = static_cast<std::uint64_t>(sqlite3_column_int64(st, 5));
        m.entry.method = static_cast<std::uint16_t>(sqlite3_column_int(st, 6));
    }
    return out;
}

std::int64_t Database::Import::indexMember(const archive::MemberEntry& m) {
    {
        SQLite::Statement old(db_.db_, "SELECT id FROM member WHERE name = ?");
        old.bind(1, m.name.data(), static_cast<int>(m.name.size()));
        if (old.executeStep()) memberGone(old.getColumn(0).getInt64());
    }
    SQLite::Statement st(db_.db_,
                         "INSERT INTO member(name, crc, compressed_size, size, header_offset, method) "
                         "VALUES (?, ?, ?, ?, ?, ?)");
    st.bind(1, m.name.data(), static_cast<int>(m.name.size()));
    st.bind(2, static_cast<std::int64_t>(m.crc));
    st.bind(3, static_cast<std::int64_t>(m.compressedSize));
    st.bind(4, static_cast<std::int64_t>(m.size));
    st.bind(5, static_cast<std::int64_t>(m.headerOffset));
    st.bind(6, static_cast<int>(m.method));
    st.exec();
    return db_.db_.getLastInsertRowid();
}

void Database::Import::setPoints(std::int64_t member, const archive::IndexingInflater::Pieces& points) {
    if (points.size() == 0) return;  // a member's row is made without points
    // Written into the row's room piece by piece: the points of a GB member
    // are some 9 MB, which a bound value would need whole in memory, and the
    // row's making would copy once more.
    SQLite::Statement st(db_.db_, "UPDATE member SET points = zeroblob(?) WHERE id = ?");
    st.bind(1, static_cast<std::int64_t>(points.size()));
    st.bind(2, static_cast<std::int64_t>(member));
    st.exec();
    sqlite3* const h = db_.db_.getHandle();
    sqlite3_blob* opened = nullptr;
    int rc = sqlite3_blob_open(h, "main", "member", "points", member, 1, &opened);
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> blob(opened, sqlite3_blob_close);
    int at = 0;
    const int failed = points.each([&](std::string_view piece) {
        if (rc != SQLITE_OK) return;
        rc = sqlite3_blob_write(opened, piece.data(), static_cast<int>(piece.size()), at);
        at += static_cast<int>(piece.size());
    });
    if (rc != SQLITE_OK) throw SQLite::Exception(h, rc);
    if (failed)
        throw archive::MemberTextError{std::string("its access points cannot be read back from their scratch file: ") +
                                       std::strerror(failed)};
}

void Database::Import::moveMember(std::int64_t member, std::uint64_t headerOffset) {
    SQLite::Statement st(db_.db_, "UPDATE member SET header_offset = ? WHERE id = ?");
    st.bind(1, static_cast<std::int64_t>(headerOffset));
    st.bind(2, static_cast<std::int64_t>(member));
    st.exec();
}

void Database::Import::memberGone(std::int64_t member) {
    SQLite::Statement mark(db_.db_, "UPDATE place SET member = NULL, offset = NULL, length = NULL WHERE member = ?");
    mark.bind(1, static_cast<std::int64_t>(member));
    mark.exec();
    SQLite::Statement drop(db_.db_, "DELETE FROM member WHERE id = ?");
    drop.bind(1, static_cast<std::int64_t>(member));
    drop.exec();
}

bool Database::Import::place(std::int64_t record, std::int64_t member, std::uint64_t offset, std::uint64_t length,
                             HeldText held) {
    sqlite3* const h = db_.db_.getHandle();
    const auto check = [&](int rc) { return checked(h, rc); };
    // Placed in this import already: kept here, a bit a record, instead of asked of the table.
    const auto bit = static_cast<std::size_t>(record);
    if (bit >= placed_.size()) placed_.resize(std::max(bit + 1, placed_.size() * 2));
    if (placed_[bit]) return false;
    placed_[bit] = true;
    ++placedCount_;

    sqlite3_stmt* const pl = db_.place_.get();
    check(sqlite3_bind_int64(pl, 1, record));
    check(sqlite3_bind_int64(pl, 2, member));
    check(sqlite3_bind_int64(pl, 3, static_cast<sqlite3_int64>(offset)));
    check(sqlite3_bind_int64(pl, 4, static_cast<sqlite3_int64>(length)));
    int rc = sqlite3_step(pl);
    sqlite3_reset(pl);
    check(rc);
    const std::int64_t id = sqlite3_last_insert_rowid(h);

    if (shards_) {
        shards_->add(id, std::move(held));
        return true;
    }
    const std::string_view text = held.view();
    sqlite3_stmt* const body = db_.body_[static_cast<std::size_t>(id % db_.textShards_)].get();
    check(sqlite3_bind_int64(body, 1, id));
    check(sqlite3_bind_text(body, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
    rc = sqlite3_step(body);
    sqlite3_reset(body);
    check(rc);
    return true;
}

std::optional<std::int64_t> Database::rowOf(std::string_view record) {
    SQLite::Statement st(db_, "SELECT id, record FROM header WHERE substr(record, 1, 12) = ? AND digest = ?");
    st.bind(1, record.data(), static_cast<int>(std::min<std::size_t>(record.size(), 12)));
    st.bind(2, static_cast<std::int64_t>(digest(record)));
    while (st.executeStep()) {
        const SQLite::Column col = st.getColumn(1);
        if (std::string_view(static_cast<const char*>(col.getBlob()), static_cast<std::size_t>(col.getBytes())) ==
            record)
            return st.getColumn(0).getInt64();
    }
    return std::nullopt;
}

namespace {

constexpr const char* kPlaceOf =
    "SELECT p.member, p.offset, p.length, m.name, m.crc, m.compressed_size, m.size, "
    "m.header_offset, m.method FROM place p LEFT JOIN member m ON m.id = p.member "
    "WHERE p.record = ?";

// The place that the statement kPlaceOf, bound to a record, gives.
RecordPlace placeFrom(SQLite::Statement& st) {
    RecordPlace out;
    if (!st.executeStep()) return out;
    if (st.getColumn(0).isNull() || st.getColumn(3).isNull()) {
        out.state = RecordPlace::State::Gone;
        return out;
    }
    out.state = RecordPlace::State::Indexed;
    Place& p = out.place;
    p.member.id = st.getColumn(0).getInt64();
    p.offset = static_cast<std::uint64_t>(st.getColumn(1).getInt64());
    p.length = static_cast<std::uint64_t>(st.getColumn(2).getInt64());
    const SQLite::Column name = st.getColumn(3);
    p.member.entry.name.assign(static_cast<const char*>(name.getBlob()), static_cast<std::size_t>(name.getBytes()));
    p.member.entry.crc = static_cast<std::uint32_t>(st.getColumn(4).getInt64());
    p.member.entry.compressedSize = static_cast<std::uint64_t>(st.getColumn(5).getInt64());
    p.member.entry.size = static_cast<std::uint64_t>(st.getColumn(6).getInt64());
    p.member.entry.headerOffset = static_cast<std::uint64_t>(st.getColumn(7).getInt64());
    p.member.entry.method = static_cast<std::uint16_t>(st.getColumn(8).getInt());
    return out;
}

}  // namespace

RecordPlace Database::placeOf(std::int64_t record) {
    SQLite::Statement st(db_, kPlaceOf);
    st.bind(1, static_cast<std::int64_t>(record));
    return placeFrom(st);
}

std::vector<RecordPlace> Database::placesOf(std::span<const Match> found) {
    SQLite::Statement st(db_, kPlaceOf);
    // One read for them all: each statement on its own takes and gives back
    // the file's lock, three system calls that cost ten times the look-up.
    SQLite::Transaction reading(db_);
    std::vector<RecordPlace> out;
    out.reserve(found.size());
    for (const Match& m : found) {
        st.reset();
        st.bind(1, static_cast<std::int64_t>(m.id));
        out.push_back(placeFrom(st));
    }
    reading.commit();
    return out;
}

archive::PointsSource Database::pointsOf(std::int64_t member) {
    sqlite3_blob* opened = nullptr;
    if (sqlite3_blob_open(db_.getHandle(), "main", "member", "points", member, 0, &opened) != SQLITE_OK) {
        sqlite3_blob_close(opened);
        throw SQLite::Exception(db_.getHandle(), sqlite3_errcode(db_.getHandle()));
    }
    const std::shared_ptr<sqlite3_blob> blob(opened, sqlite3_blob_close);
    archive::PointsSource source;
    source.size = static_cast<std::uint64_t>(sqlite3_blob_bytes(opened));
    source.read = [blob](std::uint64_t offset, void* into, std::size_t size) {
        if (offset + size > static_cast<std::uint64_t>(sqlite3_blob_bytes(blob.get()))) return false;
        return sqlite3_blob_read(blob.get(), into, static_cast<int>(size), static_cast<int>(offset)) == SQLITE_OK;
    };
    return source;
}

namespace {

// The full-text indexes keep their terms in segments, in levels. After a
// write the index merges a level's segments into one of the next level, a
// little at a time ('automerge': all the segments of a level, whatever their
// size, once four are there) and at once when a level holds 16
// ('crisismerge'). After a large import the first level holds segments of
// tens of MB, beside which each small import (harvst's one new member of a
// large archive) puts one small segment: the index merges them with those,
// 128 pages every few imports and the whole level every dozen imports,
// hundreds of MB (1.5 and 3.3 s for one new member of a GB archive, against
// 0.03 s). So a small import writes its segments without merge work, and a
// level may hold up to kSmallCrisis segments before it is merged at once; a
// query reads every segment, which for 64 small ones is a few page reads
// more for each term. The index's own settings are put back within the
// import, so a larger import merges as before (and merges what piled up).
constexpr std::int64_t kSmallImport = 10000;  // records and messages' texts written, at most
constexpr int kSmallCrisis = 64;

}  // namespace

void Database::Import::commit() {
    SQLite::Database& db = db_.db_;
    // The full-text tables that this import fills row by row (not built on
    // a thread and put in at once), and whether it is a small one.
    std::vector<std::string> rowByRow;
    if (!headers_) rowByRow.push_back("header_text");
    if (!shards_)
        for (int k = 0; k < db_.textShards_; ++k) rowByRow.push_back(textTable(k));
    const std::int64_t added = db.execAndGet("SELECT coalesce(max(id), 0) FROM header").getInt64() - firstId_ + 1;
    const bool small = !rowByRow.empty() && added + placedCount_ <= kSmallImport;
    struct Kept {
        int automerge, crisismerge;
    };
    std::vector<Kept> kept;
    if (small) {
        for (const std::string& table : rowByRow) {
            kept.push_back({indexSetting(db, table, "automerge", 4), indexSetting(db, table, "crisismerge", 16)});
            setIndexSetting(db, table, "automerge", 0);
            setIndexSetting(db, table, "crisismerge", kSmallCrisis);
        }
    }
    if (headers_) {
        headers_->finish();
        headers_->copyInto(db_.db_.getHandle(), "header_text");
        headers_.reset();
    } else {
        SQLite::Statement& idx = *db_.index_;
        idx.bind(1, static_cast<std::int64_t>(firstId_));
        idx.exec();
        idx.reset();
    }
    if (shards_) shards_->copyInto(db_.db_.getHandle());
    shards_.reset();
    if (small) {
        // A savepoint has each full-text table write out the terms it holds,
        // under the settings above; then they are put back.
        db.exec("SAVEPOINT written");
        db.exec("RELEASE written");
        for (std::size_t i = 0; i < rowByRow.size(); ++i) {
            setIndexSetting(db, rowByRow[i], "automerge", kept[i].automerge);
            setIndexSetting(db, rowByRow[i], "crisismerge", kept[i].crisismerge);
        }
    }
    db.exec("COMMIT");
    done_ = true;
}

std::vector<std::string> Database::find(const Condition& c, Sort sort, std::optional<std::int64_t> limit) {
    std::vector<std::string> out;
    for (Match& m : matches(c, sort, limit)) out.push_back(std::move(m.record));
    return out;
}

std::vector<Match> Database::matches(const Condition& given, Sort sort, std::optional<std::int64_t> limit) try {
    const Condition c = overShards(given);
    std::string sql = "SELECT h.id, h.record FROM header h WHERE " + c.sql + " ORDER BY " + orderBy(sort);
    if (limit) sql += " LIMIT ?";
    SQLite::Statement st(db_, sql);
    bindAll(st, c);
    if (limit) st.bind(static_cast<int>(c.values.size()) + 1, static_cast<std::int64_t>(*limit));
    std::vector<Match> out;
    while (st.executeStep()) {
        const SQLite::Column col = st.getColumn(1);
        out.push_back({st.getColumn(0).getInt64(),
                       std::string(static_cast<const char*>(col.getBlob()), static_cast<std::size_t>(col.getBytes()))});
    }
    return out;
} catch (const SQLite::Exception& e) {
    throw Failure("cannot search the database " + path_, reason(e));
}

void Database::each(const Condition& given, Sort sort, const std::function<void(std::string_view record)>& take) try {
    const Condition c = overShards(given);
    SQLite::Statement st(db_, "SELECT h.record FROM header h WHERE " + c.sql + " ORDER BY " + orderBy(sort));
    bindAll(st, c);
    while (st.executeStep()) {
        const SQLite::Column col = st.getColumn(0);
        take(std::string_view(static_cast<const char*>(col.getBlob()), static_cast<std::size_t>(col.getBytes())));
    }
} catch (const SQLite::Exception& e) {
    throw Failure("cannot search the database " + path_, reason(e));
}

std::vector<std::string> Database::page(const Condition& given, Sort sort, std::int64_t offset, std::int64_t count,
                                        std::int64_t total) try {
    const Condition c = overShards(given);
    offset = std::clamp<std::int64_t>(offset, 0, std::max<std::int64_t>(total, 0));
    count = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(total - offset, 0));
    if (count == 0) return {};
    const bool fromEnd = offset > total - offset - count;
    const std::int64_t skip = fromEnd ? total - offset - count : offset;
    // From the end: the same order turned round.
    const Sort order = fromEnd ? Sort{sort.by, !sort.reverse} : sort;
    SQLite::Statement st(db_, "SELECT h.record FROM header h WHERE " + c.sql + " ORDER BY " + orderBy(order) +
                                  " LIMIT ? OFFSET ?");
    bindAll(st, c);
    const int n = static_cast<int>(c.values.size());
    st.bind(n + 1, static_cast<std::int64_t>(count));
    st.bind(n + 2, static_cast<std::int64_t>(skip));
    auto out = records(st);
    if (fromEnd) std::reverse(out.begin(), out.end());
    return out;
} catch (const SQLite::Exception& e) {
    throw Failure("cannot search the database " + path_, reason(e));
}

std::vector<std::string> Database::sameBoard(std::string_view bbs, std::string_view area, std::size_t entry,
                                             const std::vector<std::string>& phrases,
                                             const std::vector<std::int64_t>& numbers) try {
    const auto column = [](std::size_t e) { return std::string(kFields[e].textColumn); };
    // A phrase of the index for text that has a word in it; none for text without.
    const auto phrase = [](const std::string& col, const std::string& text) -> std::string {
        const bool word = std::any_of(text.begin(), text.end(), [](char ch) {
            const auto u = static_cast<unsigned char>(ch);
            return std::isalnum(u) || u >= 0x80;
        });
        if (col.empty() || !word) return {};
        std::string quoted = col + " : \"";
        for (char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return quoted + "\"";
    };
    std::string match;
    const bool byNumber = entry == kNumber;
    if (byNumber) {
        if (numbers.empty()) return {};
        // The board and the area narrow the index's answer.
        for (const auto& p : {phrase(column(kBbs), pcText(bbs)), phrase(column(kArea), pcText(area))})
            if (!p.empty()) match += (match.empty() ? "" : " AND ") + p;
    } else {
        for (const auto& text : phrases)
            if (const std::string p = phrase(column(entry), text); !p.empty())
                match += (match.empty() ? "(" : ") OR (") + p;
        if (match.empty()) return {};
        match += ")";
    }
    // The board's and the area's bytes decide.
    const messages::RecordEntry& b = kFields[kBbs].entry;
    const messages::RecordEntry& a = kFields[kArea].entry;
    std::string sql = "SELECT h.record FROM header h WHERE substr(h.record, " + std::to_string(b.column) + ", " +
                      std::to_string(b.width) + ") = ? AND substr(h.record, " + std::to_string(a.column) + ", " +
                      std::to_string(a.width) + ") = ?";
    if (!match.empty()) {
        sql += " AND h.id IN (SELECT rowid FROM header_text WHERE header_text MATCH ?)";
        textRead_ = true;
    }
    if (byNumber) {
        sql += " AND h.num IN (";
        for (std::size_t k = 0; k < numbers.size(); ++k) sql += k ? ", ?" : "?";
        sql += ")";
    }
    SQLite::Statement st(db_, sql);
    int i = 1;
    st.bindNoCopy(i++, static_cast<const void*>(bbs.data()), static_cast<int>(bbs.size()));
    st.bindNoCopy(i++, static_cast<const void*>(area.data()), static_cast<int>(area.size()));
    if (!match.empty()) st.bind(i++, match);
    if (byNumber)
        for (const std::int64_t n : numbers) st.bind(i++, static_cast<std::int64_t>(n));
    return records(st);
} catch (const SQLite::Exception& e) {
    throw Failure("cannot search the database " + path_, reason(e));
}

std::int64_t Database::count(const Condition& given) try {
    const Condition c = overShards(given);
    SQLite::Statement st(db_, "SELECT count(*) FROM header h WHERE " + c.sql);
    bindAll(st, c);
    st.executeStep();
    return st.getColumn(0).getInt64();
} catch (const SQLite::Exception& e) {
    throw Failure("cannot search the database " + path_, reason(e));
}

Condition Database::overShards(const Condition& c) {
    textRead_ = true;
    return overTextShards(c, textShards_);
}

std::int64_t Database::size() { return db_.execAndGet("SELECT count(*) FROM header").getInt64(); }

}  // namespace hdrbase
