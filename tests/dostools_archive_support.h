// Helpers of the archiver tests: file trees, times, hand-made ZIP files.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

namespace archivetest {

namespace fsys = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::run;
using testsupport::runTool;

// Every path below `dir`, relative to it (symlinks listed, not followed).
inline std::set<std::string> treeOf(const fsys::path& dir) {
    std::set<std::string> names;
    for (auto it = fsys::recursive_directory_iterator(dir); it != fsys::recursive_directory_iterator(); ++it)
        names.insert(fsys::relative(it->path(), dir).string());
    return names;
}

// Looks at one level only and includes dot files, so a leftover temporary file such as
// ".pkzip-..." shows up in the set that a test compares.
inline std::set<std::string> namesIn(const fsys::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fsys::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

inline void setMtime(const fsys::path& p, std::time_t t) {
    // Access and modification time are both set to whole seconds, so a test can place a file
    // exactly one second past a member's time.
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

inline std::time_t mtimeOf(const fsys::path& p) {
    // Zeroed first, so a path that stat cannot read gives time 0.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtime;
}

// ---- hand-made archives, for names and types that ordinary zip tools will not write ----

struct Entry {
    std::string name;
    std::string data;
    std::uint32_t unixMode = 0100644;  // 0: made on DOS, no Unix type
    // Goes into the central header only; the local header always states an extra length of 0.
    std::string centralExtra = {};      // the central header's extra field
};

inline std::uint32_t crc32Of(const std::string& data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : data) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes a ZIP archive of stored (uncompressed) members.
inline void writeStoredZip(const fsys::path& path, const std::vector<Entry>& entries) {
    // Local headers with their data collect in body, the directory in central; body is written
    // first, so a position in it is also the file offset.
    std::string body, central;
    using testsupport::put16;
    using testsupport::put32;
    // Noon on 1 January 2020: the year is stored as 40, counted from 1980. The DOS time test
    // rebuilds this same moment with mktime, so change both together.
    const unsigned dosTime = (12u << 11), dosDate = ((2020u - 1980u) << 9) | (1u << 5) | 1u;
    for (const Entry& e : entries) {
        // Must be taken before this member's local header is appended, since the central header
        // points at that header's start.
        std::uint32_t offset = static_cast<std::uint32_t>(body.size());
        std::uint32_t crc = crc32Of(e.data);
        auto size = static_cast<std::uint32_t>(e.data.size());
        put32(body, 0x04034b50);
        put16(body, 10);
        put16(body, 0);
        put16(body, 0);
        put16(body, dosTime);
        put16(body, dosDate);
        put32(body, crc);
        put32(body, size);
        put32(body, size);
        put16(body, static_cast<unsigned>(e.name.size()));
        put16(body, 0);
        body += e.name + e.data;
        put32(central, 0x02014b50);
        // Host 3 (Unix) in the high byte makes readers take the mode from the external attributes;
        // mode 0 leaves the host as DOS.
        put16(central, e.unixMode ? (3u << 8) | 20u : 20u);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<unsigned>(e.name.size()));
        put16(central, static_cast<unsigned>(e.centralExtra.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The Unix mode sits in the upper 16 bits: 0100644 is 0x81A4 and becomes 0x81A40000.
        put32(central, e.unixMode << 16);
        put32(central, offset);
        central += e.name + e.centralExtra;
    }
    const std::string end = testsupport::zipEndRecord(entries.size(), central.size(), static_cast<std::uint32_t>(body.size()));
    testsupport::writeFile(path, body + central + end);
}

}  // namespace archivetest
