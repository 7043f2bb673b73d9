// Full-text tables built on threads of their own, for the first import into
// them.
//
// SQLite writes a database from one thread at a time, and filling the
// full-text indexes takes most of an import's time. So when an import is the
// first to fill a full-text table (it holds no row yet), the table is built by
// a thread of its own in a private temporary database of SQLite's (a file
// that has no name in any directory, so none is left behind whatever ends the
// run), while the import's own thread stores the records and their places; at
// the commit the built table's contents replace the empty table's in the
// database, inside the import's transaction, so that the import still lasts
// whole or not at all. The messages' text is indexed in several tables
// (shards), a message in the one its place's row picks, each built by a
// thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hdrbase/text_blocks.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hdrbase {

// The name of shard k of the text index.
std::string textTable(int shard);
// The declaration of a text table named `name`.
std::string textTableDeclaration(const std::string& name);

// One full-text table built on a thread.
class IndexBuilder {
public:
    // Binds a row's payload to the insert's values from 2 on.
    using Binder = void (*)(sqlite3_stmt* insert, std::string_view payload);
    // `declare` makes, from a table's name, the table to build; `columns`
    // names its columns, into which `bind` puts a payload.
    IndexBuilder(std::string (*declare)(const std::string& name), const std::string& columns, Binder bind);
    // Stops and joins the thread; what was built and not copied is dropped.
    ~IndexBuilder();
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

    // The row `row` with its payload. Throws SQLite's failure when the thread failed.
    void add(std::int64_t row, std::string payload);
    void add(std::int64_t row, HeldText payload);
    // Ends the building: the thread has indexed every row once it returns.
    void finish();
    // The built table's contents in place of those of `table` in `into`, a
    // database whose transaction is open and whose connection has not read
    // that table (what a full-text table has read stays with the connection).
    void copyInto(sqlite3* into, const std::string& table);

private:
    class Thread;
    std::unique_ptr<Thread> thread_;
};

// The shards of the text index, each built by an IndexBuilder; a builder's
// thread starts with its first text.
class TextShards {
public:
    explicit TextShards(int shards) : builders_(static_cast<std::size_t>(shards)) {}
    // The text of the place of row `row`, for shard `row` modulo the shards.
    void add(std::int64_t row, HeldText text);
    // Every shard that took a text replaces its table in `into` (see IndexBuilder::copyInto).
    void copyInto(sqlite3* into);

private:
    std::vector<std::unique_ptr<IndexBuilder>> builders_;
};

}  // namespace hdrbase
