// The central directory of a plain ZIP archive, read in large pieces.
#include "archive/central_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "screenlib/host/io.h"

namespace archive {

namespace {

constexpr std::size_t kEndSize = 22;        // the end record without its comment
constexpr std::size_t kEntrySize = 46;      // a central header without its names
constexpr std::size_t kLocalSize = 30;      // a local header without its names
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kWindow = 64 * 1024;  // of the directory, read at a time
constexpr std::uint32_t kMarker32 = 0xffffffffu;  // "the value is in the ZIP64 field"
constexpr std::uint16_t kMarker16 = 0xffffu;
constexpr std::uint16_t kUnicodePath = 0x7075;  // a name that replaces the stored one
constexpr std::uint16_t kAesMethod = 99;

std::uint16_t get16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t get32(const char* p) {
    return static_cast<std::uint32_t>(get16(p)) | static_cast<std::uint32_t>(get16(p + 2)) << 16;
}

// Reads exactly `size` bytes at `offset`.
bool readAt(int fd, std::uint64_t offset, char* into, std::size_t size) {
    return screenlib::io::readAt(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Only printable ASCII: the same text in every reading of a name or comment.
bool printableAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

}  // namespace

bool wellFormedExtra(std::string_view extra) {
    while (!extra.empty()) {
        if (extra.size() < 4) return false;
        const std::size_t len = get16(extra.data() + 2);
        if (extra.size() - 4 < len) return false;
        extra.remove_prefix(4 + len);
    }
    return true;
}

std::vector<std::string_view> extraFields(std::string_view extra, std::uint16_t id) {
    std::vector<std::string_view> found;
    while (extra.size() >= 4) {
        const std::size_t len = get16(extra.data() + 2);
        if (extra.size() - 4 < len) break;
        if (get16(extra.data()) == id) found.push_back(extra.substr(4, len));
        extra.remove_prefix(4 + len);
    }
    return found;
}

bool decodable(const DirectoryEntry& e) {
    constexpr std::uint16_t kStore = 0, kDeflate = 8;
    return !e.encrypted() && (e.method == kDeflate || (e.method == kStore && e.compressedSize == e.size));
}

bool plainMember(const DirectoryEntry& e) {
    return decodable(e) && printableAscii(e.name) && extraFields(e.extra, kExtendedTimestamp).size() <= 1;
}

std::int64_t dosTimeToUnix(std::uint16_t dosTime, std::uint16_t dosDate) {
    struct tm tm {};
    tm.tm_isdst = -1;  // the C library decides whether summer time applies
    tm.tm_year = ((dosDate >> 9) & 127) + 80;
    tm.tm_mon = ((dosDate >> 5) & 15) - 1;
    tm.tm_mday = dosDate & 31;
    tm.tm_hour = (dosTime >> 11) & 31;
    tm.tm_min = (dosTime >> 5) & 63;
    tm.tm_sec = (dosTime << 1) & 62;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::int64_t entryTime(const DirectoryEntry& e, std::string_view localExtra) {
    for (std::string_view extra : {e.extra, localExtra}) {
        std::vector<std::string_view> fields = extraFields(extra, kExtendedTimestamp);
        if (fields.empty()) continue;
        const std::string_view d = fields.front();
        if (d.size() >= 5 && (d[0] & 1)) return get32(d.data() + 1);
    }
    return dosTimeToUnix(e.dosTime, e.dosDate);
}

bool CentralDirectory::read(int fd, const std::function<void(const DirectoryEntry&)>& each) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    if (fileSize < kEndSize) return false;

    // The end record lies in the last 64 KiB + 22 bytes (its comment is at
    // most 65535 bytes long). Exactly one end signature may stand there, and
    // its comment must reach the end of the file: with more than one, which
    // one counts is a matter of the reader.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndSize + 0xffff));
    std::string tail(tailSize, '\0');
    const std::uint64_t tailOffset = fileSize - tailSize;
    if (!readAt(fd, tailOffset, tail.data(), tailSize)) return false;
    std::size_t end = std::string::npos;
    for (std::size_t at = tail.find("PK\x05\x06"); at != std::string::npos; at = tail.find("PK\x05\x06", at + 1)) {
        if (end != std::string::npos) return false;
        end = at;
    }
    if (end == std::string::npos || tailSize - end < kEndSize) return false;
    const char* e = tail.data() + end;
    const std::uint16_t thisDisk = get16(e + 4), directoryDisk = get16(e + 6);
    const std::uint16_t entriesHere = get16(e + 8), entriesAll = get16(e + 10);
    const std::uint32_t directorySize = get32(e + 12), directoryOffset = get32(e + 16);
    const std::uint16_t commentSize = get16(e + 20);
    if (thisDisk != 0 || directoryDisk != 0 || entriesHere != entriesAll) return false;
    if (entriesAll == kMarker16 || directorySize == kMarker32 || directoryOffset == kMarker32) return false;
    if (end + kEndSize + commentSize != tailSize) return false;
    const std::uint64_t endOffset = tailOffset + end;
    if (endOffset >= kZip64LocatorSize) {
        char locator[4];
        if (!readAt(fd, endOffset - kZip64LocatorSize, locator, 4)) return false;
        if (std::memcmp(locator, "PK\x06\x07", 4) == 0) return false;
    }
    // The directory ends where the end record begins.
    if (static_cast<std::uint64_t>(directoryOffset) + directorySize != endOffset) return false;
    if (entriesAll == 0) return directorySize == 0;

    // Read in pieces through one window rather than whole: a directory of ten
    // thousand entries is half a megabyte, and memory new to the process costs
    // more to fill than the reading itself. (A mapping would save the copy,
    // but a file cut short meanwhile would end the program by a signal.)
    directoryOffset_ = directoryOffset;
    entries_ = entriesAll;
    std::vector<char> window(kWindow);
    std::size_t start = 0, filled = 0;  // window[start, filled): read, not yet walked
    std::uint64_t readTo = directoryOffset;
    // Makes `need` bytes of the directory available from `start`; false when
    // the directory ends first or a read fails.
    auto ensure = [&](std::size_t need) {
        if (filled - start >= need) return true;
        if (need - (filled - start) > endOffset - readTo) return false;
        std::memmove(window.data(), window.data() + start, filled - start);
        filled -= start;
        start = 0;
        if (window.size() < need) window.resize(need);
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(window.size() - filled, endOffset - readTo));
        if (!readAt(fd, readTo, window.data() + filled, want)) return false;
        filled += want;
        readTo += want;
        return true;
    };
    std::size_t seen = 0;
    while (start < filled || readTo < endOffset) {
        if (seen == entriesAll || !ensure(kEntrySize)) return false;
        const char* h = window.data() + start;
        if (std::memcmp(h, "PK\x01\x02", 4) != 0) return false;
        DirectoryEntry d;
        d.madeBy = get16(h + 4);
        d.flags = get16(h + 8);
        d.method = get16(h + 10);
        d.dosTime = get16(h + 12);
        d.dosDate = get16(h + 14);
        d.crc = get32(h + 16);
        d.compressedSize = get32(h + 20);
        d.size = get32(h + 24);
        const std::size_t nameSize = get16(h + 28), extraSize = get16(h + 30), commentLength = get16(h + 32);
        const std::uint16_t disk = get16(h + 34);
        d.externalAttributes = get32(h + 38);
        d.localOffset = get32(h + 42);
        const std::size_t entrySize = kEntrySize + nameSize + extraSize + commentLength;
        if (!ensure(entrySize)) return false;
        if (disk != 0 || d.compressedSize == kMarker32 || d.size == kMarker32 || d.localOffset == kMarker32)
            return false;
        const std::string_view left(window.data() + start, entrySize);
        d.name = left.substr(kEntrySize, nameSize);
        d.extra = left.substr(kEntrySize + nameSize, extraSize);
        d.comment = left.substr(kEntrySize + nameSize + extraSize, commentLength);
        if (!wellFormedExtra(d.extra) || !extraFields(d.extra, kUnicodePath).empty()) return false;
        // The AES method's own field names the real method: libzip reads it
        // for every entry as it opens the archive, and refuses the archive
        // when it is not sound.
        if (d.method == kAesMethod) return false;
        // A name or comment said to be UTF-8 must read as UTF-8 to every
        // reader: taking only printable ASCII there keeps every doubt out.
        if (d.utf8Name() && (!printableAscii(d.name) || !printableAscii(d.comment))) return false;
        if (d.localOffset >= directoryOffset) return false;
        each(d);
        ++seen;
        start += entrySize;
    }
    return seen == entriesAll;
}

bool CentralDirectory::locate(int fd, const DirectoryEntry& e, MemberData& data) const {
    return locateData(fd, e.localOffset, e.compressedSize, directoryOffset_, data);
}

bool locateData(int fd, std::uint64_t localOffset, std::uint64_t compressedSize, std::uint64_t directoryOffset,
                MemberData& data) {
    char h[kLocalSize];
    if (localOffset + kLocalSize > directoryOffset) return false;
    if (!readAt(fd, localOffset, h, kLocalSize) || std::memcmp(h, "PK\x03\x04", 4) != 0) return false;
    const std::size_t nameSize = get16(h + 26), extraSize = get16(h + 28);
    const std::uint64_t extraOffset = localOffset + kLocalSize + nameSize;
    data.offset = extraOffset + extraSize;
    if (data.offset + compressedSize > directoryOffset) return false;
    data.localExtra.assign(extraSize, '\0');
    if (extraSize && !readAt(fd, extraOffset, data.localExtra.data(), extraSize)) return false;
    return wellFormedExtra(data.localExtra) && extraFields(data.localExtra, kExtendedTimestamp).size() <= 1;
}

}  // namespace archive
