// The header database on SQLite: the tables, the check that a file is ours,
// the import transaction and the queries.
#include "hdrbase/database.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "hdrbase/record.h"

namespace hdrbase {

namespace {

// "HDRB": the mark of this program's databases, and the version of their tables.
constexpr int kApplicationId = 0x48445242;
constexpr int kFormat = 1;

// The record bytes themselves, the numbers and dates that ranges compare as
// indexed columns, and beside them a contentless full-text index of the text
// entries (all but the number), case and accents folded.
constexpr const char* kSchema = R"(
CREATE TABLE header (
    id INTEGER PRIMARY KEY,
    record BLOB NOT NULL,
    digest INTEGER NOT NULL,
    num INTEGER,
    day INTEGER
);
CREATE INDEX header_digest ON header(digest);
CREATE INDEX header_day ON header(day);
CREATE INDEX header_num ON header(num);
CREATE VIRTUAL TABLE header_text USING fts5(
    file, bbs, date, sender, recipient, subject, flags, area,
    content='', columnsize=0, tokenize='unicode61 remove_diacritics 2'
);
)";

// The entries in the order of the index's columns.
constexpr std::array<std::size_t, 8> kIndexed = {0, 1, 2, 4, 5, 6, 7, 8};

std::string textKey(std::size_t entry) {
    const Entry& e = kEntries[entry];
    return "CAST(substr(h.record, " + std::to_string(e.column) + ", " + std::to_string(e.width) +
           ") AS TEXT) COLLATE NOCASE";
}

std::string orderBy(SortKey key) {
    const std::string rest = "h.day, " + textKey(kFile) + ", h.num, h.id";
    switch (key) {
    case SortKey::Date: return rest;
    case SortKey::File: return textKey(kFile) + ", " + rest;
    case SortKey::Number: return "h.num, " + rest;
    case SortKey::From: return textKey(kFrom) + ", " + rest;
    case SortKey::Subject: return textKey(kSubject) + ", " + rest;
    case SortKey::Area: return textKey(kArea) + ", " + rest;
    }
    return rest;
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
        if (errno == ENOENT && create) return SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
        if (errno == ENOENT) throw Failure("cannot open the database " + path, "it does not exist (hdrbase import makes it)");
        throw Failure("cannot open the database " + path, std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) throw Failure("cannot open the database " + path, "it is a directory");
    return SQLite::OPEN_READWRITE;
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
                db_.exec(kSchema);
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
} catch (const SQLite::Exception& e) {
    throw Failure("cannot open the database " + hostPath, e.what());
}

Database::~Database() = default;

void Database::prepareInserts() {
    if (insert_) return;
    lookUp_ = std::make_unique<SQLite::Statement>(db_, "SELECT record FROM header WHERE digest = ?");
    insert_ = std::make_unique<SQLite::Statement>(db_, "INSERT INTO header(record, digest, num, day) VALUES (?, ?, ?, ?)");
    index_ = std::make_unique<SQLite::Statement>(
        db_, "INSERT INTO header_text(rowid, file, bbs, date, sender, recipient, subject, flags, area) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

Database::Import::Import(Database& db) : db_(db) {
    db_.prepareInserts();
    db_.db_.exec("BEGIN IMMEDIATE");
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
    const std::int64_t d = digest(record);
    SQLite::Statement& look = *db_.lookUp_;
    look.bind(1, static_cast<std::int64_t>(d));
    bool present = false;
    while (!present && look.executeStep()) {
        const SQLite::Column c = look.getColumn(0);
        present = std::string_view(static_cast<const char*>(c.getBlob()), static_cast<std::size_t>(c.getBytes())) == record;
    }
    look.reset();
    if (present) return false;

    SQLite::Statement& ins = *db_.insert_;
    ins.bindNoCopy(1, record.data(), static_cast<int>(record.size()));
    ins.bind(2, static_cast<std::int64_t>(d));
    if (const auto n = numberOf(record))
        ins.bind(3, static_cast<std::int64_t>(*n));
    else
        ins.bind(3);
    if (const auto day = dayOf(record))
        ins.bind(4, static_cast<std::int64_t>(*day));
    else
        ins.bind(4);
    ins.exec();
    ins.reset();

    SQLite::Statement& idx = *db_.index_;
    std::array<std::string, kIndexed.size()> texts;
    idx.bind(1, static_cast<std::int64_t>(db_.db_.getLastInsertRowid()));
    for (std::size_t i = 0; i < kIndexed.size(); ++i) {
        texts[i] = pcText(entryBytes(record, kIndexed[i]));
        idx.bindNoCopy(static_cast<int>(i + 2), texts[i]);
    }
    idx.exec();
    idx.reset();
    return true;
}

void Database::Import::commit() {
    db_.db_.exec("COMMIT");
    done_ = true;
}

std::vector<std::string> Database::find(const Condition& c, SortKey sort, std::optional<std::int64_t> limit) {
    std::string sql = "SELECT h.record FROM header h WHERE " + c.sql + " ORDER BY " + orderBy(sort);
    if (limit) sql += " LIMIT " + std::to_string(*limit);
    SQLite::Statement st(db_, sql);
    bindAll(st, c);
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
