// Where the words of a query's text terms stand in a message's lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hdrbase/query.h"

namespace postview {

// A stretch of one line (positions counted from 0).
struct Span {
    std::size_t start, length;
    bool operator==(const Span&) const = default;
};

// The terms as the line's words are compared with them: words of letters and
// digits, case aside and the PC's accented letters as their plain ones, as the
// index folds them; a phrase its words one after the other, a prefix any word
// that begins with it.
class HitFinder {
public:
    explicit HitFinder(const std::vector<hdrbase::TextTerm>& terms);
    bool empty() const { return terms_.empty(); }
    // The hits in a line of PC characters, in order, not overlapping.
    std::vector<Span> inLine(std::string_view line) const;

private:
    struct Term {
        std::vector<std::string> words;
        bool prefix;
    };
    std::vector<Term> terms_;
};

}  // namespace postview
