// Messages read from the archive by their places, and their lines.
#include "hdrbase/archive_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hdrbase/record.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/line_reader.h"

namespace hdrbase {

// Feeds the bytes through the same LineReader that reads files. The view is a by-value parameter,
// so the callback can consume it from the front; once it is empty the callback returns 0, which
// tells the reader that the input has ended.
std::vector<std::string> messageLines(std::string_view bytes) {
    std::vector<std::string> lines;
    screenlib::LineReader reader([&bytes](char* into, std::size_t room) {
        const std::size_t n = std::min(room, bytes.size());
        std::memcpy(into, bytes.data(), n);
        bytes.remove_prefix(n);
        return n;
    });
    while (!reader.atEnd()) lines.emplace_back(reader.nextLine());
    return lines;
}

ArchiveMessages::ArchiveMessages(const std::string& hostPath) : host_(hostPath) {
    fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Failure("cannot open the archive " + hostPath, std::strerror(errno));
    const auto members = archive::readMembers(fd_);
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here
    // before the Failure leaves.
    if (!members) {
        ::close(fd_);
        throw Failure("cannot read the messages of the archive " + hostPath,
                      "its directory is not of the plain form (one disk, no ZIP64 record) that the places are read "
                      "from, or it is no ZIP archive");
    }
    // When the directory holds a name twice, the later entry replaces the earlier one.
    for (const archive::MemberEntry& m : *members) members_.insert_or_assign(m.name, m);
}

ArchiveMessages::~ArchiveMessages() {
    if (fd_ >= 0) ::close(fd_);
}

ArchiveMessages::Outcome ArchiveMessages::read(Database& db, const Place& place, std::string& bytes,
                                               std::string& why) {
    const auto now = members_.find(place.member.entry.name);
    if (now == members_.end()) return Outcome::Changed;
    archive::MemberEntry indexed = place.member.entry;
    indexed.name = now->second.name;
    if (!now->second.sameAs(indexed)) return Outcome::Changed;
    // Its local header read once, for all its messages.
    if (!archive::locate(fd_, now->second) && now->second.located) {
        why = archive::describe(archive::ReadStatus::BadData);
        return Outcome::Unreadable;
    }
    const archive::MemberEntry& member = now->second;
    // The whole message must lie inside the kept piece. With a piece at 1000 of 1048576 bytes,
    // which ends at 1049576, a message at 1049000 of 600 bytes ends at 1049600 and causes a new
    // read.
    const auto inPiece = [&] {
        return pieceMember_ == member.name && place.offset >= pieceOffset_ &&
               place.offset + place.length <= pieceOffset_ + piece_.size();
    };
    if (!inPiece()) {
        // The read below writes into piece_, so the old name is dropped first; otherwise, after a
        // failed read, a later call could take the buffer for the old piece.
        pieceMember_.clear();
        // The sizes are unsigned: without the test, an offset past the member's end would wrap
        // round to a huge rest.
        const std::uint64_t rest = member.size > place.offset ? member.size - place.offset : 0;
        // Reads ahead up to kPiece, but not past the member's end, and not less than the message
        // itself. In a member of 3000000 bytes, a message of 4000 at 2500000 asks for 500000; one
        // of 2000000 at 0 asks for all its 2000000.
        const std::uint64_t want = std::max<std::uint64_t>(place.length, std::min<std::uint64_t>(kPiece, rest));
        const archive::ReadStatus status = archive::readText(fd_, member, db.pointsOf(place.member.id), place.offset,
                                                             static_cast<std::size_t>(want), piece_);
        if (status != archive::ReadStatus::Ok) {
            why = archive::describe(status);
            if (status == archive::ReadStatus::ReadFailed) why += std::string(": ") + std::strerror(errno);
            return Outcome::Unreadable;
        }
        pieceMember_ = member.name;
        pieceOffset_ = place.offset;
    }
    // After a fresh read the difference is 0; for a kept piece, inPiece has made sure that it is
    // not negative.
    bytes.assign(piece_, static_cast<std::size_t>(place.offset - pieceOffset_), static_cast<std::size_t>(place.length));
    return Outcome::Read;
}

// The settings are copied, but the database is held by reference and must outlive this object.
PlacedMessageText::PlacedMessageText(Database& db, const messages::Settings& s) : db_(db), s_(s), scan_(s) {}

PlacedMessageText::~PlacedMessageText() = default;

std::vector<std::string> PlacedMessageText::lines(std::string_view record) {
    const auto row = db_.rowOf(record);
    const RecordPlace rp = row ? db_.placeOf(*row) : RecordPlace{};
    const std::string name = recordName(record);
    switch (rp.state) {
    case RecordPlace::State::NotIndexed: return scan_.lines(record);
    case RecordPlace::State::Gone:
        throw Failure("cannot read " + name, "its message is no longer in the archive");
    case RecordPlace::State::Indexed: break;
    }
    // The archive is opened at the first indexed record and kept for later ones. If opening
    // throws, archive_ stays null and the next call tries again.
    if (!archive_) {
        std::string host;
        try {
            host = screenlib::dospath::resolve(s_.ZIPPATH + s_.ZIPNAME);
        } catch (const screenlib::HostError& e) {
            throw Failure("cannot open the archive " + s_.ZIPPATH + s_.ZIPNAME, screenlib::errorMessage(e.number));
        }
        archive_ = std::make_unique<ArchiveMessages>(host);
    }
    std::string bytes, why;
    switch (archive_->read(db_, rp.place, bytes, why)) {
    case ArchiveMessages::Outcome::Read: return messageLines(bytes);
    case ArchiveMessages::Outcome::Changed:
        throw Failure("cannot read " + name, screenlib::caretForm(rp.place.member.entry.name) +
                                                 " changed in the archive since it was indexed; run hdrbase import "
                                                 "--archive");
    case ArchiveMessages::Outcome::Unreadable: break;
    }
    // Reached only for Unreadable, the one outcome for which read() fills `why`.
    throw Failure("cannot read " + name + " from the archive", why);
}

}  // namespace hdrbase
