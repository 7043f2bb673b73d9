// Snippets: the line of a message's text that holds the first hit of a
// query's text terms, with every hit on it, found by the index's own words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hdrbase/query.h"

namespace hdrbase {

struct Snippet {
    std::size_t line = 0;  // counted from 1 among the message's lines
    std::string text;      // the line's PC characters, as the message holds them
    // Where the words of hits stand, [begin, end) in characters (a PC character
    // is one byte), in order and apart from each other.
    std::vector<std::pair<std::size_t, std::size_t>> hits;
    bool operator==(const Snippet&) const = default;
};

// The line (PC characters) of the first word of the first hit of any term in
// the message's lines, taken as one text as the index takes it (a phrase may
// run on into the next line); none when no term hits.
std::optional<Snippet> findSnippet(const std::vector<std::string>& lines, const std::vector<TextTerm>& terms);

// The snippet's line as the PC shows it, in UTF-8 (as pcLine gives it), its
// blanks at both ends dropped, in at most `width` cells (0: any): a line too
// long is cut at its end, and at its front too when its first hit would not
// show, each cut shown by "…". With `bold` the hits are set in bold for a
// terminal.
std::string snippetLine(const Snippet& s, std::size_t width, bool bold);

}  // namespace hdrbase
