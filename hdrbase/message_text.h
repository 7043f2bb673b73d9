// The lines of a stored record's message, read where the message is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "messages/settings.h"

namespace hdrbase {

// Where a record's message is read from. One small interface, so that a
// reader by stored places can take the place of the archive scan.
class MessageText {
public:
    virtual ~MessageText() = default;
    // The message's lines as postrak's scan hands them on (its header block
    // first, without line ends); a Failure says why there are none.
    virtual std::vector<std::string> lines(std::string_view record) = 0;
};

// The message read from the archive ZIPPATH+ZIPNAME: the member that the
// unzip batch delivers for the record's file name (case aside; of several,
// the last it unpacks), read with libzip, and in it the message of the record's number
// found by the finder's own scan. At most kMaxMessageBytes of lines are kept;
// the rest of a longer message is left out.
class ArchiveMessageText final : public MessageText {
public:
    explicit ArchiveMessageText(const messages::Settings& s) : s_(s) {}
    std::vector<std::string> lines(std::string_view record) override;

    static constexpr std::size_t kMaxMessageBytes = 16u << 20;

private:
    messages::Settings s_;
};

}  // namespace hdrbase
