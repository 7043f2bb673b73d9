// The matches of a search as JSON Lines, one object a record, for programs to read.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hdrbase/snippets.h"

namespace hdrbase {

// One record as one line of JSON (no line end): each entry of the field table
// under its field name, as UTF-8 with its trailing blanks dropped; beside each
// number or date field, "<name>_value", the value that queries compare (the
// message number as a number, the day as YYYY-MM-DD), null when the entry
// holds none. With `snippet`, then "snippet": null for none, or the line of
// the message's text with its first hit: {"line": counted from 1, "text": its
// characters (trailing blanks dropped), "hits": [[begin, end], ...] where
// the hits' words stand, in characters of the text}.
std::string jsonLine(std::string_view record, const std::optional<Snippet>* snippet = nullptr);

// The records as JSON Lines, each line ended by a line feed; with `snippets`,
// one for each record.
void printJsonLines(std::ostream& out, const std::vector<std::string>& records,
                    const std::vector<std::optional<Snippet>>* snippets = nullptr);

// PC characters as UTF-8 for data: as the character set defines them, so that
// control characters stay the controls they are (the table shows glyphs for
// them) and JSON writes them as escapes.
std::string pcCharacters(std::string_view bytes);

}  // namespace hdrbase
