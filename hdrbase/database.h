// The header database: one SQLite file of header records with a full-text index.
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

#include "archive/member_text.h"
#include "hdrbase/fields.h"
#include "hdrbase/query.h"
#include "hdrbase/index_threads.h"

namespace hdrbase {

// A failure that ends a command: what failed and why, as "hdrbase: what: why".
struct Failure : std::runtime_error {
    Failure(std::string what, const std::string& why) : std::runtime_error(why), what_(std::move(what)) {}
    const std::string& what_failed() const { return what_; }

private:
    std::string what_;
};

// How long a run waits for another run that holds the database.
inline constexpr int kBusyTimeoutMs = 5 * 60 * 1000;
// The wait in force: kBusyTimeoutMs, which a test shortens.
inline std::chrono::milliseconds busyTimeout{kBusyTimeoutMs};

// The order of the matches: by a sortable field, then by date, file and
// number; `reverse` turns the whole order round.
struct Sort {
    const Field* by = &kFields[kDate];
    bool reverse = false;
};

// A member of the archive as its import indexed it.
struct IndexedMember {
    std::int64_t id = 0;
    archive::MemberEntry entry;  // name, CRC-32, sizes, method and local header's offset; no data offset
};

// Where a record's message lies: its member as indexed and the bytes of its
// lines in the member's text.
struct Place {
    IndexedMember member;
    std::uint64_t offset = 0, length = 0;
};

struct RecordPlace {
    enum class State {
        NotIndexed,  // imported from a file only: no archive import has found it yet
        Gone,        // its message is no longer in the archive
        Indexed,
    } state = State::NotIndexed;
    Place place;  // when Indexed
};

// A record that matched, with its row.
struct Match {
    std::int64_t id = 0;
    std::string record;
};

class Database {
public:
    // Opens the database at the host path. With `create` a missing file is made
    // and given the tables; without, a missing file is a Failure. A file that
    // is not a database of this program is a Failure and is never changed.
    // A run that finds the database held by another waits for it up to
    // busyTimeout, and once it has waited a second says so on `waitNotes`
    // when there is one.
    Database(const std::string& hostPath, bool create, std::ostream* waitNotes = nullptr);
    ~Database();

    // Adds records inside one transaction: commit() keeps them all, and
    // destroying an uncommitted import takes every one of them back.
    class Import {
    public:
        explicit Import(Database& db);
        ~Import();
        // Stores the record unless the very same bytes are stored already; true when added.
        bool add(std::string_view record);
        // The same, with the record's row.
        struct Stored {
            std::int64_t id;
            bool added;
        };
        Stored store(std::string_view record);

        // The archive's members as the last archive import indexed them, in
        // the order they were indexed (by row).
        std::vector<IndexedMember> members();
        // A member to index anew (new, or changed since): its old places are
        // marked no longer in the archive, its row made afresh; returns its id.
        std::int64_t indexMember(const archive::MemberEntry& m);
        // The access points of a member indexed anew, once its text is read.
        void setPoints(std::int64_t member, const archive::IndexingInflater::Pieces& points);
        // An indexed member that moved in the archive, unchanged otherwise.
        void moveMember(std::int64_t member, std::uint64_t headerOffset);
        // A member gone from the archive: its records stay, marked.
        void memberGone(std::int64_t member);
        // The place of a record's message in a member indexed anew and its
        // text (UTF-8) for the text index, held until it is indexed; a
        // record placed already in this import keeps its first place. True
        // when placed.
        bool place(std::int64_t record, std::int64_t member, std::uint64_t offset, std::uint64_t length,
                   HeldText text);

        // Indexes the records added and makes the import last.
        void commit();
        // The database it imports into.
        Database& database() { return db_; }

    private:
        Database& db_;
        std::int64_t firstId_ = 0;  // the first row this import adds
        std::vector<bool> placed_;     // by record row: placed by this import
        std::int64_t placedCount_ = 0;  // messages placed by this import
        std::unique_ptr<IndexBuilder> headers_;  // the first records: their index built on a thread
        std::unique_ptr<TextShards> shards_;     // the first text: its index built on threads
        bool done_ = false;
        void setIndexMemory(const std::string& table, int bytes);
    };

    // The row of the record of these bytes, when it is stored.
    std::optional<std::int64_t> rowOf(std::string_view record);
    // Where the message of a record is, when its text is indexed.
    RecordPlace placeOf(std::int64_t record);
    // The places of the matches, in their order, read at once.
    std::vector<RecordPlace> placesOf(std::span<const Match> found);
    // The access points of an indexed member, read in parts where they are kept.
    archive::PointsSource pointsOf(std::int64_t member);

    // The records that match, in the order `sort` gives, at most `limit` of them.
    std::vector<std::string> find(const Condition& c, Sort sort, std::optional<std::int64_t> limit);
    // The same with each record's row, for its place.
    std::vector<Match> matches(const Condition& c, Sort sort, std::optional<std::int64_t> limit);
    std::int64_t count(const Condition& c);
    // Hands each match to `take` in the order of find, holding one at a time.
    void each(const Condition& c, Sort sort, const std::function<void(std::string_view record)>& take);
    // The records from position `offset` (counted from 0) of the matches in
    // the order of find, at most `count` of them; `total` is how many match.
    // A page past the middle is read from the end in the reverse order, so
    // that no page reads past more than half of the matches.
    std::vector<std::string> page(const Condition& c, Sort sort, std::int64_t offset, std::int64_t count,
                                  std::int64_t total);
    // The records of one board and area (their entries' bytes as stored)
    // whose entry `entry` holds one of `phrases` as a phrase of the full-text
    // index (so a superset of the records whose entry is one of those texts;
    // a phrase without a letter or digit finds nothing), or, for the number,
    // whose number is one of `numbers`.
    std::vector<std::string> sameBoard(std::string_view bbs, std::string_view area, std::size_t entry,
                                       const std::vector<std::string>& phrases,
                                       const std::vector<std::int64_t>& numbers = {});
    std::int64_t size();

    // What went wrong with the database, in hdrbase's words where they say
    // more than SQLite's: a database held by another for all of busyTimeout,
    // a journal that cannot be opened.
    std::string reason(const SQLite::Exception& e) const;

private:
    void prepareInserts();
    // The condition over this database's tables of the text index.
    Condition overShards(const Condition& c);
    void upgrade(int format);
    void addNumberIndex();
    static int onBusy(void* self, int count);
    static std::string reasonFor(const std::string& path, const SQLite::Exception& e);

    std::string path_;
    std::ostream* waitNotes_;
    std::chrono::steady_clock::time_point busySince_;
    bool waitNoted_ = false;
    SQLite::Database db_;
    // The import's two statements of every record, prepared on SQLite's own
    // interface: the wrapper's per-call objects would cost more than they do.
    struct Finalize {
        void operator()(sqlite3_stmt* st) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalize> lookUp_, insert_, place_;
    std::vector<std::unique_ptr<sqlite3_stmt, Finalize>> body_;  // a text table each
    int textShards_ = 1;     // the tables of the text index
    bool textRead_ = false;  // whether a query of this connection has read them
    std::unique_ptr<SQLite::Statement> index_;
    sqlite3_stmt* prepare(const char* sql);
};

}  // namespace hdrbase
