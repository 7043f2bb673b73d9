// One member of the archive read once from its start: the records of its
// header blocks, and for each one the place of its message and its text for
// the text index, with the member's access points recorded on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "archive/member_text.h"
#include "hdrbase/database.h"

namespace hdrbase {

// At most this much of one message's text goes into the text index (a
// message of more is found by the words of its first 8 MiB); so the
// import's memory stays flat whatever the messages hold.
inline constexpr std::size_t kIndexedTextPerMessage = 8u << 20;

struct MemberCounts {
    std::int64_t added = 0, present = 0, refused = 0, placed = 0;
};

// Indexes member `entry` of the archive open on `fd`, whose row is `member`,
// its unique file name `unique`: every record is stored (or found stored),
// and each gets the place of the message that the finder's scan copies for
// its header. A block that the member's end cuts short is refused on `err`
// (as `what`); a member that cannot be read throws MemberTextError.
MemberCounts indexMember(Database::Import& tx, int fd, const archive::MemberEntry& entry, std::int64_t member,
                         std::string_view unique, const std::string& what, std::ostream& err);

}  // namespace hdrbase
