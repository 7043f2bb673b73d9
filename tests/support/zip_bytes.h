// The little-endian fields of hand-made ZIP files, for the tests' archive
// writers: the numbers of a header and the record that ends the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

inline void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// The end of the central directory of a one-disk archive without a comment:
// `members` entries in a directory of `dirSize` bytes at `dirOffset`.
inline std::string zipEndRecord(std::size_t members, std::size_t dirSize, std::uint32_t dirOffset) {
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);  // this disk
    put16(end, 0);  // the directory's disk
    put16(end, static_cast<unsigned>(members));
    put16(end, static_cast<unsigned>(members));
    put32(end, static_cast<std::uint32_t>(dirSize));
    put32(end, dirOffset);
    put16(end, 0);  // comment
    return end;
}

}  // namespace testsupport
