// The header record of one header block.
#include "messages/header_record.h"

#include <algorithm>
#include <cstring>

namespace messages {

namespace {

// Columns `from` to `to` of a line, counted from 1: the part that exists.
std::string_view columns(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from) return {};
    return line.substr(from - 1, to - from + 1);
}

// Lays `text` over the record's entry, cut to its width.
void lay(char* record, RecordEntry entry, std::string_view text) {
    std::copy_n(text.data(), std::min(entry.width, text.size()), record + entry.column - 1);
}

// The message number on the line after the marker line.
std::string_view messageNumber(std::string_view line, ReaderFormat format) {
    const std::size_t from = numberColumn(format);
    return columns(line, from, from + kNumberWidth - 1);
}

}  // namespace

void layRecord(char* record, std::string_view uniqueName, const HeaderBlock& block, ReaderFormat format) {
    std::memset(record, ' ', kRecordLength);
    lay(record, record::kUniqueName, uniqueName);
    const std::string_view l1 = block[0], l2 = block[1], l3 = block[2], l4 = block[3], l5 = block[4];
    if (format == ReaderFormat::BlueWave) {
        // Of the 16 characters from column 60, the first eight and the eleventh
        // to fifteenth: "12345678 (ABCDE)", never longer than the entry's 16.
        const std::string_view piece = columns(l2, 60, 75);
        const std::string_view date = columns(piece, 1, 8), tail = columns(piece, 11, 15);
        char* at = record + record::kDate.column - 1;
        at = std::copy(date.begin(), date.end(), at);
        at = std::copy_n(" (", 2, at);
        at = std::copy(tail.begin(), tail.end(), at);
        *at = ')';
        lay(record, record::kBbs, "NA");
        lay(record, record::kNumber, messageNumber(l2, format));
        lay(record, record::kFrom, columns(l3, 9, 33));
        lay(record, record::kTo, columns(l4, 9, 33));
        lay(record, record::kSubject, columns(l5, 9, 33));
        lay(record, record::kTail, "NA");
        lay(record, record::kArea, columns(l1, 9, 33));
    } else {
        lay(record, record::kBbs, columns(l1, 7, 31));
        lay(record, record::kDate, columns(l2, 7, 22));
        lay(record, record::kNumber, messageNumber(l2, format));
        lay(record, record::kFrom, columns(l3, 7, 31));
        lay(record, record::kTo, columns(l4, 7, 31));
        lay(record, record::kSubject, columns(l5, 7, 31));
        lay(record, record::kTail, columns(l3, 44, 48));
        lay(record, record::kArea, columns(l5, 44, 68));
    }
}

std::string headerRecord(std::string_view uniqueName, const HeaderBlock& block, ReaderFormat format) {
    std::string record(kRecordLength, ' ');
    layRecord(record.data(), uniqueName, block, format);
    return record;
}

}  // namespace messages
