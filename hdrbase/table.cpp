// The result table: entries as UTF-8, columns as wide as their widest cell,
// the text columns narrowed to fit the terminal.
#include "hdrbase/table.h"

#include <algorithm>
#include <array>

#include "hdrbase/fields.h"
#include "hdrbase/record.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/utf8.h"

namespace hdrbase {

namespace {

// The length of the front of `text` that holds at most `cells` characters,
// and how many it holds. Text that is not UTF-8 counts a byte a cell.
std::size_t frontOf(std::string_view text, std::size_t cells, std::size_t& shown) {
    std::size_t at = 0;
    shown = 0;
    while (at < text.size() && shown < cells) {
        const auto d = screenlib::utf8::decode(text.substr(at));
        // A byte that starts no complete character moves on by one, so the loop ends on any input
        // and a cut never splits a complete character.
        at += d.result == screenlib::utf8::Result::Complete ? d.length : 1;
        ++shown;
    }
    return at;
}

// The byte count serves as the limit because a character takes at least one byte, so the whole
// text is counted.
std::size_t cellsOf(std::string_view text) {
    std::size_t shown = 0;
    frontOf(text, text.size(), shown);
    return shown;
}

// An entry that gives no day is shown with its own characters instead.
std::string dateCell(const std::string& record) {
    const auto day = dayOf(record);
    return day ? isoDay(*day) : pcText(entryBytes(record, kDate));
}

}  // namespace

void printTable(std::ostream& out, const std::vector<std::string>& records, int width, const std::vector<int>* depths,
                const std::vector<std::optional<Snippet>>* snippets, bool bold) {
    constexpr std::size_t kColumns = 6, kGap = 2, kNarrowest = 6;
    constexpr std::size_t kNumberColumn = 1;                  // aligned to the right
    constexpr std::array<std::size_t, 3> kNarrowed = {3, 4, 5};  // from, subject, area
    std::vector<std::array<std::string, kColumns>> rows;
    // The heading is row 0, so it counts towards the widths and record i stands in row i + 1.
    rows.push_back({"File", "Number", "Date", "From", "Subject", "Area"});
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        // The indent becomes part of the subject's cell: it widens the column, and narrowing cuts
        // the subject's end first.
        const std::string indent(depths ? 2 * static_cast<std::size_t>((*depths)[i]) : 0, ' ');
        rows.push_back({pcText(entryBytes(r, kFile)), pcText(entryBytes(r, kNumber)), dateCell(r),
                        pcText(entryBytes(r, kFrom)), indent + pcText(entryBytes(r, kSubject)),
                        pcText(entryBytes(r, kArea))});
    }
    std::array<std::size_t, kColumns> w{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < kColumns; ++c) w[c] = std::max(w[c], cellsOf(row[c]));
    auto total = [&] {
        std::size_t t = kGap * (kColumns - 1);
        for (auto x : w) t += x;
        return t;
    };
    if (width > 0) {
        // One cell at a time comes off the widest text column, the leftmost on a tie. With 28
        // cells in the first three columns, 10 in gaps and text columns of 20, 30 and 10, the
        // total is 98; for a width of 80 the subject drops to 20, then from and subject take turns
        // down to 16 each, and area keeps its 10.
        while (total() > static_cast<std::size_t>(width)) {
            std::size_t* widest = nullptr;
            for (std::size_t c : kNarrowed)
                if (w[c] > kNarrowest && (!widest || w[c] > *widest)) widest = &w[c];
            // No text column is above 6 cells any more, so the table stays wider than asked.
            if (!widest) break;
            --*widest;
        }
    }
    constexpr std::string_view kIndent = "  ";
    // Taken after the narrowing. The fallback is 1 because snippetLine reads 0 as no limit.
    const std::size_t snippetWidth = total() > kIndent.size() ? total() - kIndent.size() : 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        std::string line;
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::size_t shown = 0;
            // Widths count characters but substr needs bytes, so frontOf gives both; shown never
            // exceeds the width, which keeps the padding from wrapping below zero.
            const std::string_view text = std::string_view(row[c]).substr(0, frontOf(row[c], w[c], shown));
            const std::string pad(w[c] - shown, ' ');
            if (c == kNumberColumn)
                line.append(pad).append(text);
            else
                line.append(text).append(c + 1 < kColumns ? pad : "");
            if (c + 1 < kColumns) line += std::string(kGap, ' ');
        }
        out << screenlib::withoutTrailingBlanks(line) << "\n";
        // Row 0, the heading, has no snippet, hence r - 1.
        if (snippets && r > 0 && r - 1 < snippets->size())
            if (const auto& s = (*snippets)[r - 1]) out << kIndent << snippetLine(*s, snippetWidth, bold) << "\n";
    }
}

}  // namespace hdrbase
