// The matches of a search as an aligned table for people to read.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hdrbase/snippets.h"

namespace hdrbase {

// The records as a table of file, number, date, from, subject and area, one
// line each under a heading; with `width` above 0 the widest text columns are
// narrowed until every line fits it. Each character takes one cell. With
// `depths` (one for each record) each subject is indented by two blanks for
// each step of its depth: the rows of a thread. With `snippets` (one for each
// record), a record's snippet follows its row, indented and cut to the
// table's width, its hits in bold when `bold`.
void printTable(std::ostream& out, const std::vector<std::string>& records, int width,
                const std::vector<int>* depths = nullptr, const std::vector<std::optional<Snippet>>* snippets = nullptr,
                bool bold = false);

}  // namespace hdrbase
