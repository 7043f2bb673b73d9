// Header records of the import file, built from one header block of a saved-messages file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "finder/reader_format.h"

namespace converter {

inline constexpr std::size_t kRecordLength = 164;

// The five lines of a header block: the marker line and the four after it.
using HeaderBlock = std::array<std::string, 5>;

// The 164-character record: nine entries laid over blanks at fixed columns,
// each cut to its width; column 164 stays blank.
std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, finder::ReaderFormat format);

}  // namespace converter
