// Entries, numbers and dates of header records; PC characters as UTF-8.
#include "hdrbase/record.h"

#include <cstring>

#include "messages/header_record.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/unique_name.h"
#include "screenlib/host/utf8.h"

namespace hdrbase {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) { return screenlib::withoutBlanksAround(s); }

}  // namespace

// The result is a view into the record's own bytes, so it must not outlive them.
std::string_view entryBytes(std::string_view record, std::size_t entry) {
    const messages::RecordEntry& e = kFields[entry].entry;
    // Columns count from 1. A record that ends before the entry starts gives an empty view, where
    // substr could throw; one that ends inside the entry gives the part that is there.
    if (record.size() < e.column) return {};
    return record.substr(e.column - 1, e.width);
}

std::string_view entryWord(std::string_view record, std::size_t entry) { return trimmed(entryBytes(record, entry)); }

std::string pcText(std::string_view bytes) { return pcLine(trimmed(bytes)); }

std::string pcLine(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    while (!bytes.empty()) {
        // Printable ASCII in runs, the rest one character at a time.
        std::size_t run = 0;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) >= 0x20 &&
               static_cast<unsigned char>(bytes[run]) < 0x7F)
            ++run;
        out.append(bytes.data(), run);
        // The increment counts the converted character into the run, so the removal below drops it
        // too. Without it a line starting with a control character would loop forever.
        if (run < bytes.size()) out += screenlib::cp437ToUtf8(static_cast<unsigned char>(bytes[run++]));
        bytes.remove_prefix(run);
    }
    return out;
}

std::size_t pcTextAsItStandsSize(std::string_view bytes) {
    std::size_t size = 0;
    // This split at 0x7F and these glyph lengths must stay the same as in pcTextAsItStandsInto,
    // because pcTextAsItStands allocates exactly this many bytes. 'A' followed by byte 0x82 (é)
    // gives 1 + 2 = 3.
    for (const char c : bytes)
        size += static_cast<unsigned char>(c) < 0x7F ? 1 : std::strlen(screenlib::cp437ToUtf8(static_cast<unsigned char>(c)));
    return size;
}

std::size_t pcTextAsItStandsInto(char* out, std::string_view bytes) {
    char* const start = out;
    while (!bytes.empty()) {
        std::size_t run = 0;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x7F) ++run;
        if (run > 0) std::memcpy(out, bytes.data(), run);
        out += run;
        if (run < bytes.size()) {
            const char* const glyph = screenlib::cp437ToUtf8(static_cast<unsigned char>(bytes[run++]));
            const std::size_t n = std::strlen(glyph);
            std::memcpy(out, glyph, n);
            out += n;
        }
        bytes.remove_prefix(run);
    }
    return static_cast<std::size_t>(out - start);
}

std::string pcTextAsItStands(std::string_view bytes) {
    std::string out(pcTextAsItStandsSize(bytes), '\0');
    pcTextAsItStandsInto(out.data(), bytes);
    return out;
}

std::string recordName(std::string_view record) {
    return pcText(entryBytes(record, kFile)) + " " + pcText(entryBytes(record, kNumber));
}

std::string queryText(std::string_view text) {
    // Plain ASCII is valid UTF-8 and so keeps its outer blanks; only the PC reading drops them.
    return screenlib::utf8::isValid(text) ? std::string(text) : pcText(text);
}

std::optional<std::int64_t> numberOf(std::string_view record) {
    const std::string_view n = trimmed(entryBytes(record, kNumber));
    if (n.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : n) {
        // One other character, even a sign or a blank between digits, refuses the whole entry.
        // Leading zeros are harmless: "0042" gives 42.
        if (!digit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::int64_t daysIn(std::int64_t year, std::int64_t month) {
    constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is used as an index unchecked, so callers must pass 1 to 12. February 2000 has 29
    // days, February 2100 has 28.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<std::int64_t> dayOf(std::string_view record) {
    const std::string_view e = entryBytes(record, kDate);
    // Tries each offset for the date's shape. Adding 8 to i, not subtracting it from the unsigned
    // size, keeps an entry under eight characters from wrapping around.
    for (std::size_t i = 0; i + 8 <= e.size(); ++i) {
        const std::string_view d = e.substr(i, 8);
        if (!(digit(d[0]) && digit(d[1]) && d[2] == '-' && digit(d[3]) && digit(d[4]) && d[5] == '-' &&
              digit(d[6]) && digit(d[7])))
            continue;
        const int month = (d[0] - '0') * 10 + (d[1] - '0');
        const int day = (d[3] - '0') * 10 + (d[4] - '0');
        const int yy = (d[6] - '0') * 10 + (d[7] - '0');
        const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
        // The month is tested before daysIn uses it. The first text shaped like a date decides: if
        // it names no real day, a later one is not tried.
        if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return std::nullopt;
        // 03-15-92 becomes 19920000 + 300 + 15 = 19920315, so comparing the numbers compares the
        // days.
        return static_cast<std::int64_t>(year) * 10000 + month * 100 + day;
    }
    return std::nullopt;
}

std::string isoDay(std::int64_t day) {
    const std::string d = std::to_string(day);
    // Relies on eight digits, as dayOf yields: 19920315 is cut into 1992, 03 and 15.
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

std::optional<std::int64_t> valueOf(std::string_view record, const Field& field) {
    switch (field.kind) {
    case FieldKind::Number: return numberOf(record);
    case FieldKind::Date: return dayOf(record);
    case FieldKind::Text: break;
    }
    return std::nullopt;
}

std::optional<std::string> refusal(std::string_view line) {
    // Comes first because the checks below read fixed columns and the last character, which an
    // empty line does not have.
    if (line.size() != messages::kRecordLength) {
        std::string why = std::to_string(line.size()) + " characters where a header record has " +
                          std::to_string(messages::kRecordLength);
        if (line.find('\n') != std::string_view::npos)
            why += " (a line feed alone does not end a line: records end with carriage return and line feed)";
        return why;
    }
    if (line.back() != ' ') return "column 164 is not a blank";
    if (trimmed(entryBytes(line, kFile)).empty()) return "no unique file name in columns 1 to 12";
    return std::nullopt;
}

std::optional<std::string> nameRefusal(std::string_view record) {
    // Blanks in front stay part of the name being judged, unlike in refusal, which trims both
    // ends.
    const std::string_view name = screenlib::withoutTrailingBlanks(entryBytes(record, kFile));
    const auto fault = screenlib::uniqueNameFault(name);
    if (!fault) return std::nullopt;
    return "its unique file name " + screenlib::caretForm(name) + " " + std::string(screenlib::describe(*fault));
}

std::int64_t digest(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, giving
        // another digest.
        h ^= static_cast<unsigned char>(c);
        // Unsigned arithmetic wraps modulo 2^64 by definition, where signed overflow would be
        // undefined.
        h *= 1099511628211ull;
    }
    // The result can be negative. Different records may share a digest, so equality alone does not
    // prove the same bytes.
    return static_cast<std::int64_t>(h);
}

}  // namespace hdrbase
