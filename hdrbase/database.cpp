// The header database on SQLite: the tables, the check that a file is ours,
// the import transaction and the queries.
#include "hdrbase/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "hdrbase/record.h"
#include "screenlib/host/blanks.h"

namespace hdrbase {

namespace {

// "HDRB": the mark of this program's databases, and the version of their tables.
constexpr int kApplicationId = 0x48445242;
constexpr int kFormat = 1;

// The memory the full-text index gathers an import's terms in.
constexpr int kIndexMemory = 32 * 1024 * 1024;

// The record bytes themselves, beside them the message number and the date as
// numbers for the ranges, and a contentless full-text index of the text
// entries (all but the number), case and accents folded. The key index finds
// a record already stored: by its file name first, so that the records of one
// saved-messages file stand together and an import touches few pages. The date
// has an index; the number has none: message numbers come in no order across
// boards, and their index cost a sixth of the import of a million records,
// while a number: term alone reads the million in a fifth of a second and
// one beside a word or a file name only the records those give. The columns
// come from the field table; the text is that of format 1, byte for byte.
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
         "\n"
         "CREATE VIRTUAL TABLE header_text USING fts5(\n    ";
    std::string separator;
    for (const Field& f : kFields) {
        if (f.textColumn.empty()) continue;
        s += separator + std::string(f.textColumn);
        separator = ", ";
    }
    s += ",\n    content='', columnsize=0, tokenize='" + std::string(kTokenizer) + " " + kTokenizerOptions[0] + " " +
         kTokenizerOptions[1] + "'\n);\n";
    return s;
}

// hdrbase_entry(record, n): the text of entry n of a record, as the index
// takes it. The import fills the index with one statement over all the rows
// it added, which the full-text index takes far faster than row by row.
void entryText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const int entry = sqlite3_value_int(argv[1]);
    if (!bytes || entry < 0 || entry >= static_cast<int>(kFields.size())) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string_view raw = entryBytes(std::string_view(bytes, static_cast<std::size_t>(size)), static_cast<std::size_t>(entry));
    // Printable ASCII is its own UTF-8: most entries need no conversion.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        raw = screenlib::withoutBlanksAround(raw);
        sqlite3_result_text(ctx, raw.data(), static_cast<int>(raw.size()), SQLITE_TRANSIENT);
        return;
    }
    const std::string text = pcText(raw);
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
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

void bindAll(SQLite::Statement& st, const Condition& c, int first = 1) {
    int i = first;
    for (const auto& v : c.values) {
        if (const auto* n = std::get_if<std::int64_t>(&v))
            st.bind(i++, static_cast<std::int64_t>(*n));
        else
            st.bind(i++, std::get<std::string>(v));
    }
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

}  // namespace

Database::Database(const std::string& hostPath, bool create) try
    : path_(hostPath), db_(hostPath, openFlags(hostPath, create), kBusyTimeoutMs) {
    const auto foreign = [&](const std::string& why) { return Failure("cannot use the database " + path_, why); };
    int app = 0, tables = 0;
    try {
        app = db_.execAndGet("PRAGMA application_id").getInt();
        tables = db_.execAndGet("SELECT count(*) FROM sqlite_master").getInt();
    } catch (const SQLite::Exception& e) {
        throw foreign(std::string("it is not a database of hdrbase (") + e.what() + ")");
    }
    if (app == 0 && tables == 0 && create) {
        // A new file: two first imports at once make the tables only once.
        db_.exec("BEGIN IMMEDIATE");
        try {
            if (db_.execAndGet("PRAGMA application_id").getInt() == 0) {
                db_.exec(schema());
                db_.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
                db_.exec("PRAGMA user_version = " + std::to_string(kFormat));
            }
            db_.exec("COMMIT");
        } catch (...) {
            db_.exec("ROLLBACK");
            throw;
        }
        app = kApplicationId;
    }
    if (app != kApplicationId) throw foreign("it is not a database of hdrbase; it was left as it is");
    const int format = db_.execAndGet("PRAGMA user_version").getInt();
    if (format != kFormat)
        throw foreign("its tables are of format " + std::to_string(format) + ", this hdrbase reads format " +
                      std::to_string(kFormat));
    db_.exec("PRAGMA cache_size = -16384");  // 16 MiB, whatever the number of records
    // Callable from the program's own statements only, never from a schema or a trigger.
    if (sqlite3_create_function_v2(db_.getHandle(), "hdrbase_entry", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, entryText, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw Failure("cannot use the database " + path_, sqlite3_errmsg(db_.getHandle()));
} catch (const SQLite::Exception& e) {
    throw Failure("cannot open the database " + hostPath, e.what());
}

Database::~Database() = default;

void Database::Finalize::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

sqlite3_stmt* Database::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db_.getHandle(), sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) throw SQLite::Exception(db_.getHandle(), rc);
    return st;
}

void Database::prepareInserts() {
    if (insert_) return;
    lookUp_.reset(prepare("SELECT record FROM header WHERE substr(record, 1, 12) = ? AND digest = ?"));
    insert_.reset(prepare(insertStatement().c_str()));
    index_ = std::make_unique<SQLite::Statement>(db_, indexStatement());
}

Database::Import::Import(Database& db) : db_(db) {
    db_.prepareInserts();
    db_.db_.exec("BEGIN IMMEDIATE");
    // The full-text index gathers the terms of the rows it takes in memory and
    // writes them out as one segment whenever they pass this size; its default
    // of 1 MiB makes a large import write hundreds of small segments and merge
    // them again and again, which cost half the import of a GB archive. 32 MiB
    // holds some 60,000 records' terms: a GB archive's import takes about half
    // the time to index, for a bound of about 40 MB more memory whatever the
    // size of the import. The setting is the index's own, stored with it, and
    // rolls back with this transaction like the rows.
    db_.db_.exec("INSERT INTO header_text(header_text, rank) VALUES('hashsize', " + std::to_string(kIndexMemory) +
                 ")");
    firstId_ = db_.db_.execAndGet("SELECT coalesce(max(id), 0) + 1 FROM header").getInt64();
}

Database::Import::~Import() {
    if (done_) return;
    try {
        db_.db_.exec("ROLLBACK");
    } catch (const SQLite::Exception&) {
        // A failed statement may already have ended the transaction.
    }
}

bool Database::Import::add(std::string_view record) {
    sqlite3* const h = db_.db_.getHandle();
    const auto check = [&](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw SQLite::Exception(h, rc);
        return rc;
    };
    const std::int64_t d = digest(record);
    sqlite3_stmt* const look = db_.lookUp_.get();
    const int keyLength = static_cast<int>(std::min<std::size_t>(record.size(), 12));
    check(sqlite3_bind_blob(look, 1, record.data(), keyLength, SQLITE_STATIC));
    check(sqlite3_bind_int64(look, 2, d));
    bool present = false;
    while (!present && check(sqlite3_step(look)) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(look, 0));
        present = std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(look, 0))) == record;
    }
    sqlite3_reset(look);
    if (present) return false;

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
    return true;
}

void Database::Import::commit() {
    SQLite::Statement& idx = *db_.index_;
    idx.bind(1, static_cast<std::int64_t>(firstId_));
    idx.exec();
    idx.reset();
    db_.db_.exec("COMMIT");
    done_ = true;
}

std::vector<std::string> Database::find(const Condition& c, Sort sort, std::optional<std::int64_t> limit) {
    std::string sql = "SELECT h.record FROM header h WHERE " + c.sql + " ORDER BY " + orderBy(sort);
    if (limit) sql += " LIMIT ?";
    SQLite::Statement st(db_, sql);
    bindAll(st, c);
    if (limit) st.bind(static_cast<int>(c.values.size()) + 1, static_cast<std::int64_t>(*limit));
    std::vector<std::string> out;
    while (st.executeStep()) {
        const SQLite::Column col = st.getColumn(0);
        out.emplace_back(static_cast<const char*>(col.getBlob()), static_cast<std::size_t>(col.getBytes()));
    }
    return out;
}

std::int64_t Database::count(const Condition& c) {
    SQLite::Statement st(db_, "SELECT count(*) FROM header h WHERE " + c.sql);
    bindAll(st, c);
    st.executeStep();
    return st.getColumn(0).getInt64();
}

std::int64_t Database::size() { return db_.execAndGet("SELECT count(*) FROM header").getInt64(); }

}  // namespace hdrbase
