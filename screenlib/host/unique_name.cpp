// The rule for unique file names, shared by the finder, the converter and the database.
#include "screenlib/host/unique_name.h"

#include "screenlib/host/blanks.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"

namespace screenlib {

namespace {

// Whether `name` holds one of the bytes of `set`: a byte at a time (asked of
// every member of a large archive; find_first_of asks memchr of the set for
// each byte).
bool holdsOneOf(std::string_view name, std::string_view set) {
    for (const char c : name)
        for (const char s : set)
            if (c == s) return true;
    return false;
}

}  // namespace

std::optional<NameFault> uniqueNameFault(std::string_view name) {
    name = withoutTrailingBlanks(name);
    if (name.empty()) return NameFault::Empty;
    if (holdsControlCharacter(name)) return NameFault::ControlCharacter;
    if (holdsOneOf(name, "\\/:")) return NameFault::Path;
    if (holdsOneOf(name, "*?")) return NameFault::Wildcard;
    if (name == "." || name == "..") return NameFault::DotName;
    if (name.front() == '-') return NameFault::Option;
    if (name.find(' ') != std::string_view::npos) return NameFault::Blank;
    return std::nullopt;
}

std::string_view describe(NameFault fault) {
    switch (fault) {
    case NameFault::Empty: return "is empty";
    case NameFault::ControlCharacter: return "holds a control character";
    case NameFault::Path: return "holds a directory or a drive";
    case NameFault::Wildcard: return "holds a wildcard";
    case NameFault::DotName: return "names a directory";
    case NameFault::Option: return "begins with -, which pkunzip would take for an option";
    case NameFault::Blank: return "holds a blank, at which the unzip batch's line would split it";
    }
    return "cannot be fetched";
}

std::optional<std::string_view> storedNameFault(std::string_view stored) {
    if (holdsControlCharacter(stored)) return "holds a control character";
    if (dospath::hasDrive(stored)) return "begins with a drive";
    if (!stored.empty() && (stored.front() == '/' || stored.front() == '\\')) return "is an absolute path";
    std::size_t parts = 0;
    bool dotDot = false;
    dospath::eachName(stored, [&](std::string_view part) {
        ++parts;
        dotDot = dotDot || withoutTrailingBlanks(part) == "..";
    });
    if (dotDot) return "holds .., a way out of the directory it is unpacked into";
    if (parts > 1) return "holds a directory part";
    return std::nullopt;
}

}  // namespace screenlib
