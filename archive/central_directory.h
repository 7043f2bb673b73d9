// A ZIP archive's central directory read straight from the file, for a direct
// look-up of members by name.
//
// Opening an archive through libzip builds every entry (names, extra fields,
// dates) before the first one can be used, which for an archive of ten
// thousand members costs more than unpacking the one member asked for. This
// reader reads the directory in large pieces and shows each entry as its bytes
// stand, with nothing converted or kept, so that a look-up by name costs one
// pass over them.
//
// It takes only the plain form that archivers write every day: one disk, no
// ZIP64 record, one end record, entries that fill the directory exactly and
// whose extra fields are well formed. Whatever else it meets, it declines, and
// the caller opens the archive through libzip, which then says what it says of
// that archive: so an archive this reader takes is one libzip opens too, with
// the same entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// One entry of the central directory, as its bytes stand.
struct DirectoryEntry {
    std::string_view name;   // the stored name, not converted
    std::string_view extra;  // the central header's extra field
    std::string_view comment;
    std::uint16_t madeBy = 0;  // the system that made it in the high byte
    std::uint16_t flags = 0;   // general purpose bits
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localOffset = 0;

    bool encrypted() const { return (flags & 1u) != 0; }
    bool utf8Name() const { return (flags & (1u << 11)) != 0; }
};

// Where a member's data lies, from its local header.
struct MemberData {
    std::uint64_t offset = 0;  // the first byte of the (compressed) data
    std::string localExtra;    // the local header's extra field
};

class CentralDirectory {
public:
    // Reads the directory of the archive open on `fd` (an ordinary file) and
    // shows `each` every entry in order; the bytes an entry's views show are
    // valid only during that call. False when the archive is not of the plain form described above,
    // is damaged, or cannot be read: then nothing it was shown counts.
    bool read(int fd, const std::function<void(const DirectoryEntry&)>& each);

    // Reads the local header of `e`: false when it is not a local header, its
    // extra field is not well formed or holds more than one extended timestamp
    // field, or the data would run into the directory.
    bool locate(int fd, const DirectoryEntry& e, MemberData& data) const;

    // Where the directory starts, after every member's data (after read).
    std::uint64_t directoryOffset() const { return directoryOffset_; }
    // How many entries the end record says the directory holds (known from
    // the first entry shown on).
    std::size_t entries() const { return entries_; }

private:
    std::uint64_t directoryOffset_ = 0;
    std::size_t entries_ = 0;
};

// locate's reading of a local header at `localOffset`, of a member of
// `compressedSize` bytes, in an archive whose directory starts at `directoryOffset`.
bool locateData(int fd, std::uint64_t localOffset, std::uint64_t compressedSize, std::uint64_t directoryOffset,
                MemberData& data);

// Whether the data of `e` can be decoded here: stored or deflated, not
// encrypted, a stored member as long as its data.
bool decodable(const DirectoryEntry& e);

// Whether the data of `e` can be taken straight from the file, decoded and
// checked by the unpacker itself: decodable, a name of printable ASCII only (the same name in
// every character set), at most one extended timestamp field. Any other
// member is read through libzip, which knows every kind.
bool plainMember(const DirectoryEntry& e);

// Whether `extra` is a sequence of whole fields (id, length, data), as libzip
// requires of every extra field it reads.
bool wellFormedExtra(std::string_view extra);

// The data of each field `id` in the well-formed extra field `extra`.
std::vector<std::string_view> extraFields(std::string_view extra, std::uint16_t id);

// The extended timestamp field: a flags byte (bit 0: the modification time
// follows), then the time as four little-endian bytes of Unix seconds.
inline constexpr std::uint16_t kExtendedTimestamp = 0x5455;

// A DOS date and time as the local time they name (the conversion libzip makes
// of every entry's date).
std::int64_t dosTimeToUnix(std::uint16_t dosTime, std::uint16_t dosDate);

// The modification time of entry `e`, whose local header has the extra field
// `localExtra`: the first extended timestamp field of the central header, else
// of the local one, when it holds the time; else the DOS time.
std::int64_t entryTime(const DirectoryEntry& e, std::string_view localExtra);

}  // namespace archive
