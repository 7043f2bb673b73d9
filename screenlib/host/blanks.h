// Blanks (character 32) at the ends of a text: DOS drops them from names and
// answers, and the entries of a record are filled out with them.
#pragma once

#include <algorithm>
#include <string_view>

namespace screenlib {

inline std::string_view withoutTrailingBlanks(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

inline std::string_view withoutBlanksAround(std::string_view s) {
    s = withoutTrailingBlanks(s);
    return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

}  // namespace screenlib
