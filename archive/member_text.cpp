// Members by the central directory, their text read once with its access
// points, and ranges of it read again.
#include "archive/member_text.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/central_directory.h"
#include "screenlib/host/io.h"

namespace archive {

namespace {

// Lists an archive's members from its central directory, reads one member's text from start to
// end, and reads ranges of it later. readMembers leaves the local headers unread; locate fills in
// dataOffset when a member's data are wanted, and both MemberText and readText go through it.
// MemberText keeps a running length and CRC-32 of what it hands out and compares them with the
// directory's values once a read finds no more text, so only reading until 0 comes back completes
// the checks.
constexpr std::size_t kInputBlock = 256 * 1024;  // compressed bytes read at a time
constexpr std::uint16_t kDeflated = 8;

}  // namespace

std::optional<std::vector<MemberEntry>> readMembers(int fd) {
    CentralDirectory directory;
    std::vector<MemberEntry> members;
    const bool plain = directory.read(fd, [&](const DirectoryEntry& e) {
        // The count is not known before the first entry arrives, so room cannot be reserved ahead
        // of the read.
        if (members.empty()) members.reserve(directory.entries());
        MemberEntry& m = members.emplace_back();
        m.name.assign(e.name);
        m.crc = e.crc;
        m.compressedSize = e.compressedSize;
        m.size = e.size;
        m.headerOffset = e.localOffset;
        m.method = e.method;
        m.madeBy = e.madeBy;
        m.flags = e.flags;
        m.externalAttributes = e.externalAttributes;
        m.readable = decodable(e);
    });
    if (!plain) return std::nullopt;
    for (MemberEntry& m : members) m.directoryOffset = directory.directoryOffset();
    return members;
}

// The outcome is kept in `m`: located is set before the header is read, so a failure, which clears
// readable, is not tried again.
bool locate(int fd, MemberEntry& m) {
    if (m.located || !m.readable) return m.readable;
    MemberData data;
    m.located = true;
    if (locateData(fd, m.headerOffset, m.compressedSize, m.directoryOffset, data))
        m.dataOffset = data.offset;
    else
        m.readable = false;
    return m.readable;
}

// Works on its own copy of the entry, so the caller's is not marked located. A null inflater_
// means stored data. `fd` is not closed here and must stay open while reads go on.
MemberText::MemberText(int fd, const MemberEntry& entry, AccessPointOptions options) : fd_(fd), entry_(entry) {
    if (!locate(fd, entry_)) throw MemberTextError{"it is neither stored nor deflated, or it is encrypted"};
    if (entry.method == kDeflated) {
        inflater_ = std::make_unique<IndexingInflater>(options);
        input_.resize(kInputBlock);
    }
}

MemberText::~MemberText() = default;

// A stored member of 10 bytes read with room 4 gives 4, 4, 2 and then 0, if no read falls short;
// that last call runs check. Room 0 returns early, or it would pass for the end.
std::size_t MemberText::read(char* into, std::size_t room) {
    if (ended_ || room == 0) return 0;
    std::size_t got = 0;
    if (!inflater_) {
        const std::uint64_t left = entry_.size - taken_;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, room));
        if (want > 0) {
            const ssize_t n = screenlib::io::readAt(fd_, into, want, static_cast<off_t>(entry_.dataOffset + taken_));
            if (n < 0) throw MemberTextError{std::strerror(errno)};
            if (n == 0) throw MemberTextError{"the archive ends inside it"};
            got = static_cast<std::size_t>(n);
            taken_ += got;
        }
    } else {
        got = inflate(into, room);
    }
    text_ += got;
    crc_ = static_cast<std::uint32_t>(::crc32(crc_, reinterpret_cast<const Bytef*>(into), static_cast<uInt>(got)));
    if (got == 0) check();
    return got;
}

std::size_t MemberText::inflate(char* into, std::size_t room) {
    for (;;) {
        std::size_t produced = 0;
        switch (inflater_->step(into, room, produced)) {
        case IndexingInflater::Step::Output:
            // A step without output goes round again: read would take a returned 0 for the end of
            // the text.
            if (produced > 0) return produced;
            break;
        case IndexingInflater::Step::End:
            if (produced > 0) return produced;
            return 0;
        case IndexingInflater::Step::Bad: throw MemberTextError{"its data are damaged (no deflate stream)"};
        case IndexingInflater::Step::NeedInput: {
            const std::uint64_t left = entry_.compressedSize - taken_;
            if (left == 0) throw MemberTextError{"its data end before its deflate stream does"};
            // Of 300 KiB compressed, the first read asks for 262144 bytes and, if filled, the next
            // for 45056.
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input_.size()));
            const ssize_t n =
                screenlib::io::readAt(fd_, input_.data(), want, static_cast<off_t>(entry_.dataOffset + taken_));
            if (n < 0) throw MemberTextError{std::strerror(errno)};
            if (n == 0) throw MemberTextError{"the archive ends inside it"};
            taken_ += static_cast<std::uint64_t>(n);
            inflater_->input(input_.data(), static_cast<std::size_t>(n));
            if (produced > 0) return produced;
            break;
        }
        }
    }
}

void MemberText::check() {
    ended_ = true;
    if (text_ != entry_.size) throw MemberTextError{"its text is not of the size the directory gives"};
    if (crc_ != entry_.crc) throw MemberTextError{"CRC error"};
}

// Empty for a stored member, and until read has come to the end.
IndexingInflater::Pieces MemberText::pointsInPieces() const {
    return inflater_ && ended_ ? inflater_->pointsInPieces() : IndexingInflater::Pieces{};
}

ReadStatus readText(int fd, const MemberEntry& entry, const PointsSource& points, std::uint64_t offset,
                    std::size_t length, std::string& out) {
    if (!entry.readable) {
        out.clear();
        return ReadStatus::UnknownMethod;
    }
    // locate writes to the entry, so a copy takes the result; passing an entry already located
    // saves reading the header on every call.
    MemberEntry located = entry;
    if (!locate(fd, located)) {
        out.clear();
        return ReadStatus::BadData;  // its local header is not where the directory says
    }
    return readRange(fileSource(fd, located.dataOffset), located.shape(), points, offset, length, out);
}

}  // namespace archive
