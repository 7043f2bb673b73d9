// Header records of the import file, built from one header block of a saved-messages file.
#pragma once

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "messages/reader_format.h"
#include "screenlib/host/line_source.h"

namespace messages {

inline constexpr std::size_t kRecordLength = 164;

// The nine entries of a record, in record order, by their columns (counted
// from 1) and widths; what each holds in the two layouts is laid out by
// layRecord.
struct RecordEntry {
    std::size_t column, width;
};
namespace record {
inline constexpr RecordEntry kUniqueName{1, 12}, kBbs{13, 25}, kDate{38, 16}, kNumber{54, 5}, kFrom{59, 25},
    kTo{84, 25}, kSubject{109, 25}, kTail{134, 5}, kArea{139, 25};
}  // namespace record

// The five lines of a header block: the marker line and the four after it.
using HeaderBlock = std::array<std::string, 5>;

// Lays the 164-character record over `record` (kRecordLength bytes): nine
// entries over blanks at fixed columns, each cut to its width; column 164
// stays blank.
void layRecord(char* record, std::string_view uniqueName, const HeaderBlock& block, ReaderFormat format);
// The same record as a string.
std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, ReaderFormat format);

// Which lines start a header block: the marker lines of one layout, or of either.
class MarkerTest {
public:
    explicit constexpr MarkerTest(ReaderFormat format)
        : olx_(format == ReaderFormat::Olx), blueWave_(format == ReaderFormat::BlueWave) {}
    static constexpr MarkerTest either() { return MarkerTest(true, true); }

    // The layout whose marker line `line` is, or none.
    std::optional<ReaderFormat> operator()(std::string_view line) const {
        if (olx_ && isMarkerLine(line, ReaderFormat::Olx)) return ReaderFormat::Olx;
        if (blueWave_ && isMarkerLine(line, ReaderFormat::BlueWave))
            return ReaderFormat::BlueWave;
        return std::nullopt;
    }

private:
    constexpr MarkerTest(bool olx, bool blueWave) : olx_(olx), blueWave_(blueWave) {}
    bool olx_, blueWave_;
};

// Thrown by nextHeaderBlock when the file ends inside a header block: the
// marker line is there but not all four lines after it; the block gives no
// record.
struct BlockCutShort {};

// Reads on to the next header block and fills `block` with it: lines that are
// not marker lines are passed over one by one, a marker line takes the four
// lines after it, whatever they hold. Returns the block's layout, or none when
// the file has ended; the line read when the end is reached, the file's last
// one, is not examined. A file that ends inside a block throws BlockCutShort.
// (A template on the source's own type, so that the line reader's calls are
// made directly in the loop over every line.)
template <std::derived_from<screenlib::LineSource> Lines>
std::optional<ReaderFormat> nextHeaderBlock(Lines& in, MarkerTest marker, HeaderBlock& block) {
    if (in.atEnd()) return std::nullopt;
    for (;;) {
        const std::string_view line = in.nextLine();
        if (in.atEnd()) return std::nullopt;
        const auto format = marker(line);
        if (!format) continue;
        block[0].assign(line);
        for (std::size_t i = 1; i < block.size(); ++i) {
            if (in.atEnd()) throw BlockCutShort{};
            block[i].assign(in.nextLine());
        }
        return format;
    }
}

}  // namespace messages
