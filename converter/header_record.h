// Header records of the import file, built from one header block of a saved-messages file.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "finder/message_scan.h"
#include "finder/reader_format.h"

namespace converter {

inline constexpr std::size_t kRecordLength = 164;

// The five lines of a header block: the marker line and the four after it.
using HeaderBlock = std::array<std::string, 5>;

// The 164-character record: nine entries laid over blanks at fixed columns,
// each cut to its width; column 164 stays blank.
std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, finder::ReaderFormat format);

// The layout whose marker line `line` is, or none: the extraction's test of
// each line that may start a header block.
using MarkerTest = std::function<std::optional<finder::ReaderFormat>(std::string_view line)>;

// Reads on to the next header block and fills `block` with it: lines that are
// not marker lines are passed over one by one, a marker line takes the four
// lines after it, whatever they hold. Returns the block's layout, or none when
// the file has ended; the line read when the end is reached, the file's last
// one, is not examined. A file that ends inside a block fails in `in`.
std::optional<finder::ReaderFormat> nextHeaderBlock(finder::LineSource& in, const MarkerTest& marker,
                                                    HeaderBlock& block);

}  // namespace converter
