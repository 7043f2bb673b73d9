// The members of an archive as its central directory lists them, with where
// each one's data lies; a member's text read once from its start, its access
// points recorded on the way; and a range of its text read again later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/access_points.h"

namespace archive {

// One member: what the directory says of it and where its data start.
struct MemberEntry {
    std::string name;  // the stored name, its bytes as written
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0;
    std::uint64_t headerOffset = 0;  // of its local header
    std::uint64_t dataOffset = 0;    // of its data, after the local header
    std::uint16_t method = 0;        // 0 stored, 8 deflated
    // What the unpacker asks of it beside its name: the system that made it
    // (the high byte), its attributes there, and its general purpose bits.
    std::uint16_t madeBy = 0, flags = 0;
    std::uint32_t externalAttributes = 0;
    // Stored or deflated, not encrypted (and, once located, its local header
    // where the directory says): its text can be read here.
    bool readable = false;
    // Its local header read (locate), dataOffset set; the directory's start bounds its data.
    bool located = false;
    std::uint64_t directoryOffset = 0;

    MemberShape shape() const { return {method, compressedSize, size}; }
    // The same data: the same sizes, method and CRC-32, wherever it stands.
    bool sameData(const MemberEntry& o) const {
        return crc == o.crc && compressedSize == o.compressedSize && size == o.size && method == o.method;
    }
    // The same member: the same name, data and place.
    bool sameAs(const MemberEntry& o) const { return name == o.name && headerOffset == o.headerOffset && sameData(o); }
};

// The members of the archive open on `fd`, in the directory's order; none
// when the directory is not of the plain form that the direct reader takes
// (central_directory.h): then only libzip reads it. The directory alone is
// read: a member's local header is read when its data are wanted (locate).
std::optional<std::vector<MemberEntry>> readMembers(int fd);

// Reads the local header of `m` (once) for where its data start; false, and
// `m` no longer readable, when it is not where the directory says or not of
// the plain form.
bool locate(int fd, MemberEntry& m);

// A member's text that cannot be read: the reason, for a message.
struct MemberTextError {
    std::string reason;
};

// A readable member's text, read once from its start: stored data as they
// stand, deflated data inflated while the access points are recorded. The
// size and CRC-32 are checked at the end; any failure is a MemberTextError.
class MemberText {
public:
    MemberText(int fd, const MemberEntry& entry, AccessPointOptions options = {});
    ~MemberText();
    MemberText(const MemberText&) = delete;
    MemberText& operator=(const MemberText&) = delete;

    // Puts up to `room` bytes of the text at `into`; 0 at its end.
    std::size_t read(char* into, std::size_t room);
    // After the end: the access points to keep with the member, in pieces
    // (see IndexingInflater::pointsInPieces; none: size 0), valid while this is.
    IndexingInflater::Pieces pointsInPieces() const;

private:
    std::size_t inflate(char* into, std::size_t room);
    void check();

    int fd_;
    MemberEntry entry_;
    std::uint64_t taken_ = 0;  // compressed bytes given to the inflater, or stored bytes read
    std::uint64_t text_ = 0;   // text handed out
    std::uint32_t crc_ = 0;
    bool ended_ = false;
    std::vector<char> input_;
    std::unique_ptr<IndexingInflater> inflater_;
};

// Reads `length` bytes of a readable member's text from `offset` into `out`,
// from its access points `points` (see access_points.h).
ReadStatus readText(int fd, const MemberEntry& entry, const PointsSource& points, std::uint64_t offset,
                    std::size_t length, std::string& out);

}  // namespace archive
