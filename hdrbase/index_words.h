// The words of a text as the full-text index takes them: split and folded by
// the index's own tokenizer, so that what a query's term and a text have in
// common here is what the index matched.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hdrbase {

struct IndexWord {
    std::string folded;             // as the index holds it: lower case, accents removed
    std::size_t begin = 0, end = 0;  // where it stands in the text, in bytes
};

// The words of UTF-8 text, in order; `query` splits as the index splits a
// query's term, else as it splits a document. None when SQLite's full-text
// tokenizer cannot be had, which no build of SQLite with FTS5 lacks.
std::optional<std::vector<IndexWord>> indexWords(std::string_view text, bool query);

}  // namespace hdrbase
