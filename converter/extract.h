// Header records of the import file, built from one header block of a saved-messages file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace converter {

// The two header layouts that the readers write.
enum class ReaderFormat {
    Olx,       // OLX, OLXTD and SLMR: a marker line " BBS:"
    BlueWave,  // a marker line of character 196 and " Area: "
};

inline constexpr std::size_t kRecordLength = 164;
inline constexpr std::string_view kAreaMark = "\xC4 Area: ";

// The layout that a READER code selects, taken to the nearest whole number
// (half to even): 2 BlueWave, 0, 1 and 3 to 255 the OLX layout; none for a
// value below 0 or above 255.
std::optional<ReaderFormat> readerFormat(double reader);

// True when `line` starts a header block of the layout.
bool isMarkerLine(std::string_view line, ReaderFormat format);

// The five lines of a header block: the marker line and the four after it.
using HeaderBlock = std::array<std::string, 5>;

// The 164-character record: nine entries laid over blanks at fixed columns,
// each cut to its width; column 164 stays blank.
std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, ReaderFormat format);

}  // namespace converter
