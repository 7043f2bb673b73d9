// Whether the archive of saved messages already holds a name, read with libzip.
#pragma once

#include <string_view>

namespace converter {

// True when the ZIP archive at the DOS path `archivePath` holds a member that
// an unpack of `name` would select: its stored name, or the last part of it,
// is `name` as DOS names compare (case and trailing blanks aside, either slash
// a separator). False when the archive cannot be read: missing, on an unmapped
// drive, not an ordinary file, not a ZIP archive.
bool archiveHoldsName(std::string_view archivePath, std::string_view name);

}  // namespace converter
