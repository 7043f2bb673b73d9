// What a unique file name can be: the one name that the unzip batch hands to
// the unpacker, which must select exactly the member of that name and unpack
// it as a plain file of the temporary directory.
#pragma once

#include <optional>
#include <string_view>

namespace screenlib {

// Why a name cannot be fetched from the archive as a unique file name.
enum class NameFault {
    Empty,             // nothing but blanks
    ControlCharacter,  // a byte below 32: CR or LF would end the batch's line, ESC acts on a terminal
    Path,              // a "\", "/" or ":": a directory, a drive, a place outside the temporary directory
    Wildcard,          // "*" or "?": it would select other members too
    DotName,           // "." or "..": a directory, not a file
    Option,            // begins with "-": the unpacker would take it for an option
    Blank,             // a blank before its end: the batch line splits there into two names
};

// The fault of `name`, none when it can be a unique file name. Blanks at its
// end are no part of a DOS name and are dropped first. Length and extension
// are the converter's rule for the names it gives (at most 12 characters, an
// extension of 1 to 3), not a condition of fetching.
std::optional<NameFault> uniqueNameFault(std::string_view name);

// The fault as words for a message, after "its name": "begins with -, ...".
std::string_view describe(NameFault fault);

// Why a member's stored name (its bytes as the archive holds them) gives no
// unique file name even before its last part is looked at: a control
// character, a drive, an absolute path, a ".." component or any other
// directory component. A name ending in a slash (a directory entry) is not
// asked about.
std::optional<std::string_view> storedNameFault(std::string_view stored);

}  // namespace screenlib
