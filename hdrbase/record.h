// The entries of a 164-character header record as the database reads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/header_record.h"

namespace hdrbase {

// One entry of the record: its query field name, its columns (counted from 1)
// and whether free words look in it.
struct Entry {
    const char* field;
    std::size_t column;
    std::size_t width;
};

// The nine entries in record order. Named after what they hold in both reader
// layouts: the board (BlueWave: "NA"), the date and time, the message number,
// who wrote it, to whom, the subject, the third-line tail (the reply number or
// flags; BlueWave: "NA") and the area or conference.
inline constexpr std::array<Entry, 9> kEntries = {{
    {"file", messages::record::kUniqueName.column, messages::record::kUniqueName.width},
    {"bbs", messages::record::kBbs.column, messages::record::kBbs.width},
    {"date", messages::record::kDate.column, messages::record::kDate.width},
    {"number", messages::record::kNumber.column, messages::record::kNumber.width},
    {"from", messages::record::kFrom.column, messages::record::kFrom.width},
    {"to", messages::record::kTo.column, messages::record::kTo.width},
    {"subject", messages::record::kSubject.column, messages::record::kSubject.width},
    {"flags", messages::record::kTail.column, messages::record::kTail.width},
    {"area", messages::record::kArea.column, messages::record::kArea.width},
}};

inline constexpr std::size_t kFile = 0, kDate = 2, kNumber = 3, kFrom = 4, kSubject = 6, kArea = 8;

// The raw bytes of an entry.
std::string_view entryBytes(std::string_view record, std::size_t entry);
// The same without the blanks at both ends: the PC characters as they are.
std::string_view entryWord(std::string_view record, std::size_t entry);

// PC characters as UTF-8, blanks at both ends dropped. Control characters come
// out as the glyphs the PC shows for them, so that no record byte reaches a
// terminal as a control.
std::string pcText(std::string_view bytes);

// Text for a query: valid UTF-8 as it stands, anything else read as PC characters.
std::string queryText(std::string_view text);

// The message number as a number, when the entry holds digits alone (blanks
// around them aside).
std::optional<std::int64_t> numberOf(std::string_view record);

// The date of the second-line entry as YYYYMMDD: its first MM-DD-YY, with
// years 80 to 99 as 1980 to 1999 and 00 to 79 as 2000 to 2079.
std::optional<std::int64_t> dayOf(std::string_view record);

// Why a line of an import file cannot be a header record, or none when it can.
std::optional<std::string> refusal(std::string_view line);

// A stable 64-bit digest of the record bytes (FNV-1a), for finding a record
// already stored.
std::int64_t digest(std::string_view bytes);

}  // namespace hdrbase
