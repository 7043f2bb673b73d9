// The entries of a 164-character header record as the database reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hdrbase/fields.h"

namespace hdrbase {

// The raw bytes of entry `entry` (a position in kFields).
std::string_view entryBytes(std::string_view record, std::size_t entry);
// The same without the blanks at both ends: the PC characters as they are.
std::string_view entryWord(std::string_view record, std::size_t entry);

// PC characters as UTF-8, blanks at both ends dropped. Control characters come
// out as the glyphs the PC shows for them, so that no record byte reaches a
// terminal as a control.
std::string pcText(std::string_view bytes);

// A line of a message for people to read: PC characters as UTF-8, control
// characters as the glyphs the PC shows for them, blanks as they stand.
std::string pcLine(std::string_view bytes);

// A message's text as the text index takes it: PC characters as UTF-8,
// blanks and control characters as they stand.
std::string pcTextAsItStands(std::string_view bytes);
// The same written at `out`, which has room for pcTextAsItStandsSize(bytes)
// bytes (at most pcTextAsItStandsBound(bytes.size())); returns the size.
std::size_t pcTextAsItStandsInto(char* out, std::string_view bytes);
std::size_t pcTextAsItStandsSize(std::string_view bytes);
// A PC character is at most three bytes of UTF-8.
constexpr std::size_t pcTextAsItStandsBound(std::size_t bytes) { return 3 * bytes; }

// A record as messages name it: its unique file name and number.
std::string recordName(std::string_view record);

// Text for a query: valid UTF-8 as it stands, anything else read as PC characters.
std::string queryText(std::string_view text);

// The message number as a number, when the entry holds digits alone (blanks
// around them aside).
std::optional<std::int64_t> numberOf(std::string_view record);

// The days of a month (1 to 12) of the calendar.
std::int64_t daysIn(std::int64_t year, std::int64_t month);

// The date of the second-line entry as YYYYMMDD: its first MM-DD-YY, with
// years 80 to 99 as 1980 to 1999 and 00 to 79 as 2000 to 2079; none when that
// names no day of the calendar (02-30-92).
std::optional<std::int64_t> dayOf(std::string_view record);

// A day YYYYMMDD as YYYY-MM-DD.
std::string isoDay(std::int64_t day);

// The value of a Number or Date field: numberOf or dayOf.
std::optional<std::int64_t> valueOf(std::string_view record, const Field& field);

// Why a line of an import file cannot be a header record, or none when it can.
std::optional<std::string> refusal(std::string_view line);

// Why the unique file name of a header record (columns 1 to 12, blanks at the
// end dropped) cannot be fetched by the finder, or none when it can. Control
// characters in the reason are in caret form.
std::optional<std::string> nameRefusal(std::string_view record);

// A stable 64-bit digest of the record bytes (FNV-1a), for finding a record
// already stored.
std::int64_t digest(std::string_view bytes);

}  // namespace hdrbase
