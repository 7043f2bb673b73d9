// Full-text tables built on threads of their own.
#include "hdrbase/index_threads.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "hdrbase/query.h"

namespace hdrbase {

std::string textTable(int shard) { return shard == 0 ? "body_text" : "body_text_" + std::to_string(shard); }

std::string textTableDeclaration(const std::string& name) {
    return "CREATE VIRTUAL TABLE " + name + " USING fts5(\n    body, content='', columnsize=0, tokenize='" +
           std::string(kTokenizer) + " " + kTokenizerOptions[0] + " " + kTokenizerOptions[1] + "'\n);\n";
}

namespace {

// The terms that a table's thread gathers before it writes them out as a
// segment (what the index's hash of them holds takes about twice as much).
// Small: the hash stays in the processor's caches, and the segments' merging,
// which the thread does beside the import's own work, costs no more than a
// larger hash saves (a GB imported as fast as with 4 or 64 MiB); and the
// import's memory is about the same whatever the size of the text.
constexpr int kShardIndexMemory = 1 * 1024 * 1024;
// Texts handed to a shard's thread and not yet taken, at most.
constexpr std::size_t kWaitingBytes = 1u << 20;
constexpr std::size_t kBatchBytes = 128u << 10;

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// A row to index: its payload made for it (a record) or held in a block of
// texts (a message's text).
struct Row {
    std::int64_t row;
    std::string owned;
    HeldText held;
    std::string_view payload() const { return held.holds() ? held.view() : std::string_view(owned); }
};

[[noreturn]] void fail(sqlite3* db, const std::string& doing) {
    throw SQLite::Exception("the text index's " + doing + ": " + sqlite3_errmsg(db), sqlite3_errcode(db));
}

void exec(sqlite3* db, const std::string& sql, const std::string& doing) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, doing);
}

Statement prepare(sqlite3* db, const std::string& sql, const std::string& doing) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(db, doing);
    return Statement(st);
}

}  // namespace

class IndexBuilder::Thread {
public:
    Thread(std::string (*declare)(const std::string&), const std::string& columns, Binder bind) : bind_(bind) {
        sqlite3* db = nullptr;
        // An empty name: SQLite's private temporary database, removed from
        // its directory as soon as it is opened.
        const int rc = sqlite3_open_v2("", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(db);
        if (rc != SQLITE_OK) fail(db, "temporary database");
        // Scratch that nothing reads after a failure: no journal, no syncs.
        exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -1024;\n" +
                     declare("built") + "INSERT INTO built(built, rank) VALUES('hashsize', " +
                     std::to_string(kShardIndexMemory) + ");\nBEGIN",
             "temporary database");
        std::string values;
        for (char c : columns)
            if (c == ',') values += ", ?";
        insert_ = prepare(db, "INSERT INTO built(rowid, " + columns + ") VALUES (?, ?" + values + ")", "temporary database");
        thread_ = std::thread([this] { run(); });
    }

    ~Thread() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        ready_.notify_one();
        room_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void add(Row&& r) {
        batchBytes_ += r.payload().size() + 16;
        batch_.push_back(std::move(r));
        if (batchBytes_ >= kBatchBytes) hand();
    }

    // Hands on the last texts and waits until they are indexed.
    void finish() {
        hand();
        std::unique_lock lock(mutex_);
        ended_ = true;
        ready_.notify_one();
        room_.wait(lock, [&] { return done_; });
        if (!failure_.empty()) throw SQLite::Exception(failure_, failureCode_);
        lock.unlock();
        thread_.join();
        exec(db_.get(), "COMMIT", "temporary database");
    }

    // The built shard's rows in place of those of `table` in `into`.
    void copyInto(sqlite3* into, const std::string& table) {
        exec(into, "DELETE FROM \"" + table + "_data\"; DELETE FROM \"" + table + "_idx\"", "shard " + table);
        copy(into, "SELECT id, block FROM built_data", "INSERT INTO \"" + table + "_data\"(id, block) VALUES (?, ?)",
             2, table);
        copy(into, "SELECT segid, term, pgno FROM built_idx",
             "INSERT INTO \"" + table + "_idx\"(segid, term, pgno) VALUES (?, ?, ?)", 3, table);
    }

private:
    void hand() {
        if (batch_.empty()) return;
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || done_ || waitingBytes_ < kWaitingBytes || queue_.empty(); });
        if (done_ && !failure_.empty()) throw SQLite::Exception(failure_, failureCode_);
        waitingBytes_ += batchBytes_;
        queue_.emplace_back(std::move(batch_), batchBytes_);
        batch_.clear();
        batchBytes_ = 0;
        ready_.notify_one();
    }

    void run() {
        std::vector<Row> batch;
        for (;;) {
            std::size_t bytes = 0;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopped_ || ended_ || !queue_.empty(); });
                if (stopped_ || queue_.empty()) break;
                batch = std::move(queue_.front().first);
                bytes = queue_.front().second;
                queue_.pop_front();
            }
            sqlite3_stmt* const st = insert_.get();
            int rc = SQLITE_DONE;
            for (const Row& r : batch) {
                sqlite3_bind_int64(st, 1, r.row);
                bind_(st, r.payload());
                rc = sqlite3_step(st);
                sqlite3_reset(st);
                if (rc != SQLITE_DONE) break;
            }
            std::lock_guard lock(mutex_);
            waitingBytes_ -= bytes;
            room_.notify_one();
            if (rc != SQLITE_DONE) {
                failure_ = std::string("the text index's temporary database: ") + sqlite3_errmsg(db_.get());
                failureCode_ = rc;
                break;
            }
        }
        std::lock_guard lock(mutex_);
        done_ = true;
        room_.notify_one();
    }

    void copy(sqlite3* into, const std::string& from, const std::string& to, int columns, const std::string& table) {
        const Statement read = prepare(db_.get(), from, "temporary database");
        const Statement write = prepare(into, to, "shard " + table);
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) sqlite3_bind_value(write.get(), c + 1, sqlite3_column_value(read.get(), c));
            const int w = sqlite3_step(write.get());
            sqlite3_reset(write.get());
            if (w != SQLITE_DONE) throw SQLite::Exception(into, w);
        }
        if (rc != SQLITE_DONE) fail(db_.get(), "temporary database");
    }

    Binder bind_;
    std::unique_ptr<sqlite3, Closer> db_;
    Statement insert_;
    std::thread thread_;
    // The adding side's own.
    std::vector<Row> batch_;
    std::size_t batchBytes_ = 0;
    // Shared with the thread.
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::pair<std::vector<Row>, std::size_t>> queue_;
    std::size_t waitingBytes_ = 0;
    bool ended_ = false, stopped_ = false, done_ = false;
    std::string failure_;
    int failureCode_ = SQLITE_OK;
};

IndexBuilder::IndexBuilder(std::string (*declare)(const std::string&), const std::string& columns, Binder bind)
    : thread_(std::make_unique<Thread>(declare, columns, bind)) {}

IndexBuilder::~IndexBuilder() = default;

void IndexBuilder::add(std::int64_t row, std::string payload) { thread_->add({row, std::move(payload), {}}); }

void IndexBuilder::add(std::int64_t row, HeldText payload) { thread_->add({row, {}, std::move(payload)}); }

void IndexBuilder::finish() { thread_->finish(); }

void IndexBuilder::copyInto(sqlite3* into, const std::string& table) { thread_->copyInto(into, table); }

void TextShards::add(std::int64_t row, HeldText text) {
    auto& b = builders_[static_cast<std::size_t>(row % static_cast<std::int64_t>(builders_.size()))];
    if (!b)
        b = std::make_unique<IndexBuilder>(textTableDeclaration, "body", [](sqlite3_stmt* st, std::string_view text) {
            sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        });
    b->add(row, std::move(text));
}

void TextShards::copyInto(sqlite3* into) {
    for (auto& b : builders_)
        if (b) b->finish();
    for (std::size_t k = 0; k < builders_.size(); ++k) {
        if (!builders_[k]) continue;
        builders_[k]->copyInto(into, textTable(static_cast<int>(k)));
        builders_[k].reset();  // its temporary database freed before the next is copied
    }
}

}  // namespace hdrbase
