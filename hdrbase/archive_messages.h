// The messages of records read straight from the archive by their places:
// for hdrbase show, and for whatever else prints a message or a line of it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/member_text.h"
#include "hdrbase/database.h"
#include "hdrbase/message_text.h"
#include "messages/settings.h"

namespace hdrbase {

// The lines of a message's bytes (as read from its place), without their line
// ends, by the file layer's rules: the very lines that the finder's scan read
// and its disk route writes, each followed by carriage return and line feed.
std::vector<std::string> messageLines(std::string_view bytes);

// The archive, opened once and its directory read, for reading messages by
// their places.
class ArchiveMessages {
public:
    // The archive at the host path; a Failure when it cannot be opened or its
    // directory is not of the plain form that the places are taken from.
    explicit ArchiveMessages(const std::string& hostPath);
    ~ArchiveMessages();
    ArchiveMessages(const ArchiveMessages&) = delete;
    ArchiveMessages& operator=(const ArchiveMessages&) = delete;

    enum class Outcome {
        Read,
        Changed,     // the member is not the one indexed (CRC-32, sizes or place differ, or it is gone)
        Unreadable,  // `why` says why
    };
    // The bytes of the message at `place` (its lines with their line ends, as
    // in the member), read from the access point before them. A changed
    // member is never read by its old places.
    Outcome read(Database& db, const Place& place, std::string& bytes, std::string& why);

private:
    std::string host_;
    // The text last read, a piece of at least kPiece bytes: messages shown in
    // the order of their member cost one inflating of each piece, not one each.
    static constexpr std::size_t kPiece = 1u << 20;
    std::string pieceMember_;
    std::uint64_t pieceOffset_ = 0;
    std::string piece_;
    int fd_ = -1;
    std::map<std::string, archive::MemberEntry> members_;  // by stored name
};

// A record's message for a reader that takes records one at a time: read by
// its place when its text is indexed (so from the access point before it, not
// by a scan of its member), else by the archive scan. A member changed since
// it was indexed, or a message no longer in the archive, is a Failure that
// says so.
class PlacedMessageText final : public MessageText {
public:
    PlacedMessageText(Database& db, const messages::Settings& s);
    ~PlacedMessageText() override;
    std::vector<std::string> lines(std::string_view record) override;

private:
    Database& db_;
    messages::Settings s_;
    ArchiveMessageText scan_;
    std::unique_ptr<ArchiveMessages> archive_;
};

}  // namespace hdrbase
