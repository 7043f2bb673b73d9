// The header record of one header block.
#include "converter/header_record.h"

#include <algorithm>
#include <cstring>

namespace converter {

namespace {

// Columns `from` to `to` of a line, counted from 1: the part that exists.
std::string_view columns(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from) return {};
    return line.substr(from - 1, to - from + 1);
}

// Lays `text` over the record at `col`, cut to `width`.
void lay(char* record, std::size_t col, std::size_t width, std::string_view text) {
    std::copy_n(text.data(), std::min(width, text.size()), record + col - 1);
}

// The message number on the line after the marker line.
std::string_view messageNumber(std::string_view line, finder::ReaderFormat format) {
    const std::size_t from = finder::numberColumn(format);
    return columns(line, from, from + finder::kNumberWidth - 1);
}

}  // namespace

void layRecord(char* record, std::string_view uniqueName, const HeaderBlock& block, finder::ReaderFormat format) {
    std::memset(record, ' ', kRecordLength);
    lay(record, 1, 12, uniqueName);
    const std::string_view l1 = block[0], l2 = block[1], l3 = block[2], l4 = block[3], l5 = block[4];
    if (format == finder::ReaderFormat::BlueWave) {
        // Of the 16 characters from column 60, the first eight and the eleventh
        // to fifteenth: "12345678 (ABCDE)", never longer than the entry's 16.
        const std::string_view piece = columns(l2, 60, 75);
        const std::string_view date = columns(piece, 1, 8), tail = columns(piece, 11, 15);
        char* at = record + 37;
        at = std::copy(date.begin(), date.end(), at);
        at = std::copy_n(" (", 2, at);
        at = std::copy(tail.begin(), tail.end(), at);
        *at = ')';
        lay(record, 13, 25, "NA");
        lay(record, 54, 5, messageNumber(l2, format));
        lay(record, 59, 25, columns(l3, 9, 33));
        lay(record, 84, 25, columns(l4, 9, 33));
        lay(record, 109, 25, columns(l5, 9, 33));
        lay(record, 134, 5, "NA");
        lay(record, 139, 25, columns(l1, 9, 33));
    } else {
        lay(record, 13, 25, columns(l1, 7, 31));
        lay(record, 38, 16, columns(l2, 7, 22));
        lay(record, 54, 5, messageNumber(l2, format));
        lay(record, 59, 25, columns(l3, 7, 31));
        lay(record, 84, 25, columns(l4, 7, 31));
        lay(record, 109, 25, columns(l5, 7, 31));
        lay(record, 134, 5, columns(l3, 44, 48));
        lay(record, 139, 25, columns(l5, 44, 68));
    }
}

std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, finder::ReaderFormat format) {
    std::string record(kRecordLength, ' ');
    layRecord(record.data(), uniqueName, block, format);
    return record;
}

}  // namespace converter
