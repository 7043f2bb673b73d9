// The columns of an inquiry-file line, read and written.
#include "messages/inquiry_entry.h"

#include "messages/reader_format.h"

namespace messages {

namespace {
constexpr std::size_t kNameWidth = 12;          // columns 1-12: unique file name
constexpr std::size_t kEntryNumberColumn = 15;  // columns 15-19: requested number
}  // namespace

std::optional<InquiryEntry> inquiryEntry(std::string_view line) {
    // An entry without a file name (an empty line, say) names nothing to search.
    const std::string_view name = line.substr(0, kNameWidth);
    if (name.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
    InquiryEntry entry;
    entry.uniqueName = name;
    if (line.size() >= kEntryNumberColumn) entry.requestedNumber = line.substr(kEntryNumberColumn - 1, kNumberWidth);
    return entry;
}

std::string inquiryLine(std::string_view uniqueName, std::string_view number) {
    std::string line(uniqueName.substr(0, kNameWidth));
    line.resize(kEntryNumberColumn - 1, ' ');
    line += number.substr(0, kNumberWidth);
    return line;
}

std::string extractedPath(std::string_view uniqueName) {
    return std::string(kUnpackDirectory) + "\\" + std::string(uniqueName);
}

}  // namespace messages
