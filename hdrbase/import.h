// Filling the database: from an import file, or from the saved-messages files of an archive.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "hdrbase/database.h"
#include "screenlib/host/line_source.h"

namespace hdrbase {

// A DOS path as the host names it, for messages, from the root; as written
// when it has no host form (an unmapped drive).
std::string hostName(const std::string& dosPath);

// The host path of the archive at the DOS path; a Failure that names it
// (hostName) when the path leads nowhere.
std::string archiveHost(const std::string& dosPath);

struct ImportCounts {
    std::int64_t added = 0, present = 0, refused = 0;
    // An archive's import: its members indexed (read), passed over (indexed
    // before and unchanged) and gone from it since.
    bool archive = false;
    std::int64_t indexed = 0, passed = 0, gone = 0;
};

// Stores the header records that `lines` yields, in one transaction. A line
// that cannot be a record is refused on `err` with its number and the reason
// and the others are stored. A failure of `lines` takes back the whole import
// and leaves as a Failure naming `source`.
ImportCounts importLines(Database& db, screenlib::LineSource& lines, const std::string& source, std::ostream& err);

// Gives the database to import into, opened once the source is known to be
// readable: a source that cannot be read leaves no database behind.
using OpenDatabase = std::function<Database&()>;

// The import file at the DOS path, read as the file layer reads text.
ImportCounts importFile(const OpenDatabase& db, const std::string& dosPath, std::ostream& err);

// The records of every saved-messages file in the ZIP archive at the DOS path,
// built from the members in memory by the converter's extraction, each member's
// name the unique file name, both header layouts recognised; one transaction.
// Each record gets the place of its message and its text in the text index.
// A member indexed before and unchanged since (stored name, sizes, CRC-32) is
// passed over unread; a changed one is indexed anew, its records that are no
// longer in it marked so, as are those of a member gone from the archive.
// With `progress`, a line on `err` tells the members done and the records so far.
ImportCounts importArchive(const OpenDatabase& db, const std::string& dosPath, std::ostream& err, bool progress);

}  // namespace hdrbase
