// The rule for unique file names, shared by the finder, the converter and the database.
#include "screenlib/host/unique_name.h"

#include "screenlib/host/blanks.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"

namespace screenlib {

std::optional<NameFault> uniqueNameFault(std::string_view name) {
    name = withoutTrailingBlanks(name);
    if (name.empty()) return NameFault::Empty;
    if (holdsControlCharacter(name)) return NameFault::ControlCharacter;
    if (name.find_first_of("\\/:") != std::string_view::npos) return NameFault::Path;
    if (name.find_first_of("*?") != std::string_view::npos) return NameFault::Wildcard;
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
    // The names between the slashes, walked where they stand.
    bool several = false;
    for (std::string_view rest = stored;;) {
        const std::size_t slash = rest.find_first_of("/\\");
        if (withoutTrailingBlanks(rest.substr(0, slash)) == "..")
            return "holds .., a way out of the directory it is unpacked into";
        if (slash == std::string_view::npos) break;
        several = true;
        rest.remove_prefix(slash + 1);
    }
    if (several) return "holds a directory part";
    return std::nullopt;
}

}  // namespace screenlib
