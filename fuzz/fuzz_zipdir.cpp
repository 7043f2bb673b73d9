// The unpacker's direct reading of an archive's directory, against libzip on
// the same bytes: whatever the direct reader takes, libzip must open too, with
// the same entries (names, methods, sizes, CRCs, attributes) and, for every
// member the unpacker would take directly, the same time and raw data.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/central_directory.h"
#include "dostools/common/zip_support.h"
#include "fuzz_support.h"

namespace {

// The raw (compressed) data of member `index` as libzip reads it: false when
// the reading fails for another reason than a wrong CRC (which libzip checks
// even in a stored member's raw data; the unpacker checks it itself).
bool libzipRaw(zip_t* za, zip_uint64_t index, std::string& data, bool& crcFailed) {
    zip_file_t* f = zip_fopen_index(za, index, ZIP_FL_COMPRESSED);
    if (!f) return false;
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
    crcFailed = n < 0 && zip_error_code_zip(zip_file_get_error(f)) == ZIP_ER_CRC;
    zip_fclose(f);
    return n == 0 || crcFailed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzsupport::clearScratch();
    const std::string path = fuzzsupport::scratchDir() + "/IN.ZIP";
    fuzzsupport::writeScratchFile("IN.ZIP", {reinterpret_cast<const char*>(bytes), size});
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);

    archive::CentralDirectory directory;
    // Each entry with its own copies of the bytes its views show.
    std::vector<std::pair<archive::DirectoryEntry, std::string>> kept;
    const bool taken = directory.read(fd, [&](const archive::DirectoryEntry& e) {
        kept.emplace_back(e, std::string(e.name) + std::string(e.extra));
    });
    std::vector<archive::DirectoryEntry> entries;
    for (auto& [e, bytes] : kept) {
        const std::size_t nameSize = e.name.size();
        e.name = std::string_view(bytes).substr(0, nameSize);
        e.extra = std::string_view(bytes).substr(nameSize);
        e.comment = {};
        entries.push_back(e);
    }
    if (taken) {
        int error = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
        FUZZ_CHECK(za != nullptr);
        FUZZ_CHECK(zip_get_num_entries(za, 0) == static_cast<zip_int64_t>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const archive::DirectoryEntry& e = entries[i];
            const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
            FUZZ_CHECK(raw != nullptr);
            std::string name(e.name);  // libzip reads a NUL in a name as a blank
            std::replace(name.begin(), name.end(), '\0', ' ');
            FUZZ_CHECK(raw == name);
            zip_stat_t st;
            zip_stat_init(&st);
            FUZZ_CHECK(zip_stat_index(za, i, 0, &st) == 0);
            FUZZ_CHECK(st.comp_method == e.method);
            FUZZ_CHECK(st.size == e.size && st.comp_size == e.compressedSize && st.crc == e.crc);
            FUZZ_CHECK((st.encryption_method != ZIP_EM_NONE) == e.encrypted());
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            FUZZ_CHECK(zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0);
            FUZZ_CHECK(opsys == (e.madeBy >> 8) && attributes == e.externalAttributes);

            archive::MemberData data;
            if (!archive::plainMember(e) || !directory.locate(fd, e, data)) continue;
            bool exact = false;
            FUZZ_CHECK(dostools::memberTime(za, i, exact) == static_cast<std::time_t>(archive::entryTime(e, data.localExtra)));
            std::string theirs;
            bool crcFailed = false;
            FUZZ_CHECK(libzipRaw(za, i, theirs, crcFailed));
            std::string ours(e.compressedSize, '\0');
            FUZZ_CHECK(::pread(fd, ours.data(), ours.size(), static_cast<off_t>(data.offset)) ==
                       static_cast<ssize_t>(ours.size()));
            FUZZ_CHECK(crcFailed ? ours.compare(0, theirs.size(), theirs) == 0 : ours == theirs);
        }
        zip_discard(za);
    }
    ::close(fd);
    return 0;
}
