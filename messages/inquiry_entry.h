// One line of the inquiry file: what the finder reads from it, and how a line
// that asks for one message is laid out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace messages {

// What one line of the inquiry file asks for: the unique file name (columns
// 1-12) and the requested number (columns 15-19, empty when the line is
// shorter). A line whose name columns are blank asks for nothing.
struct InquiryEntry {
    std::string uniqueName, requestedNumber;
};
std::optional<InquiryEntry> inquiryEntry(std::string_view line);

// The line that asks for `number` (its five characters as they stand) in the
// file `uniqueName`: the name in columns 1-12, blanks up to column 14, the
// number from column 15. No line end.
std::string inquiryLine(std::string_view uniqueName, std::string_view number);

// The directory in which postrak unpacks the file of an inquiry.
inline constexpr const char* kUnpackDirectory = "ptrktemp";
// The unpacked file's path, kUnpackDirectory\uniqueName: also the line that
// each of postrak's output routes writes ahead of the message found in it.
std::string extractedPath(std::string_view uniqueName);

}  // namespace messages
