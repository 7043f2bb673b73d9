// The matches of a search as an aligned table for people to read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace hdrbase {

// The records as a table of file, number, date, from, subject and area, one
// line each under a heading; with `width` above 0 the widest text columns are
// narrowed until every line fits it. Each character takes one cell.
void printTable(std::ostream& out, const std::vector<std::string>& records, int width);

}  // namespace hdrbase
