// The moving keys of every screen of the browser, as one table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "screenlib/keys.h"

namespace postview {

// What a moving key does to a place among `count` lines: one line, one page
// of `page` lines, or to an end.
struct Move {
    int scanCode;
    int lines;     // lines on (negative: back), times the page when `pages`
    bool pages;
    bool toEnd;    // Home (lines < 0) or End
};
inline constexpr Move kMoves[] = {
    {screenlib::scan::Up, -1, false, false},  {screenlib::scan::Down, 1, false, false},
    {screenlib::scan::PgUp, -1, true, false}, {screenlib::scan::PgDn, 1, true, false},
    {screenlib::scan::Home, -1, false, true}, {screenlib::scan::End, 1, false, true},
};

// The move of `key`, or none when it is no moving key.
inline const Move* moveOf(const screenlib::Key& key) {
    for (const Move& mv : kMoves)
        if (key == screenlib::scanKey(mv.scanCode)) return &mv;
    return nullptr;
}

// Where the move takes a place `at` among `count` lines, `page` to a page.
inline std::int64_t movedTo(const Move& mv, std::int64_t at, std::int64_t page, std::int64_t count) {
    if (mv.toEnd) return mv.lines < 0 ? 0 : std::max<std::int64_t>(count - 1, 0);
    return at + (mv.pages ? mv.lines * page : mv.lines);
}

}  // namespace postview
