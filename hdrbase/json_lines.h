// The matches of a search as JSON Lines, one object a record, for programs to read.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hdrbase/database.h"
#include "hdrbase/snippets.h"

namespace hdrbase {

// One record as one line of JSON (no line end): each entry of the field table
// under its field name, as UTF-8 with its trailing blanks dropped (the PC
// characters as the text index takes them: control characters stay the
// controls they are, which JSON writes as escapes); beside each
// number or date field, "<name>_value", the value that queries compare (the
// message number as a number, the day as YYYY-MM-DD), null when the entry
// holds none. Then "place": where the message is in the archive when its
// text is indexed, else null: {"member": {"name", "crc32", "compressed_size",
// "size", "header_offset"}, "offset", "length"}, the bytes of its lines in the
// member's text. With `snippet`, then "snippet": null for none, or the line of
// the message's text with its first hit: {"line": counted from 1, "text": its
// characters (trailing blanks dropped), "hits": [[begin, end], ...] where
// the hits' words stand, in characters of the text}.
std::string jsonLine(std::string_view record, const Place* place = nullptr,
                     const std::optional<Snippet>* snippet = nullptr);

}  // namespace hdrbase
