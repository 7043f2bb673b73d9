// The two header layouts that the off-line readers write into a saved-messages
// file: how a header block starts and where its message number stands. The
// finder's search and the converter's header records both read them from here.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace messages {

enum class ReaderFormat {
    Olx,       // OLX, OLXTD and SLMR: a marker line " BBS:"
    BlueWave,  // a marker line of character 196 and " Area: "
};

inline constexpr std::string_view kBbsMarker = " BBS:";
inline constexpr std::string_view kAreaMark = "\xC4 Area: ";

// Message numbers are 5 characters of text, blanks included.
inline constexpr std::size_t kNumberWidth = 5;

// True when `line` starts a header block of the layout: an exact,
// case-sensitive prefix; a shorter line is no marker line.
inline bool isMarkerLine(std::string_view line, ReaderFormat format) {
    return line.starts_with(format == ReaderFormat::BlueWave ? kAreaMark : kBbsMarker);
}

// The column (counted from 1) of the message number, on the line after the
// marker line.
inline constexpr std::size_t numberColumn(ReaderFormat format) {
    return format == ReaderFormat::BlueWave ? 9 : 44;
}

// The layout that a READER code selects, taken to the nearest whole number
// (half to even): 2 BlueWave, 0, 1 and 3 to 255 the OLX layout; none for a
// value below 0 or above 255.
std::optional<ReaderFormat> readerFormat(double reader);

}  // namespace messages
