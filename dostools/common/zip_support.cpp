// Error texts and member modification times on libzip.
#include "dostools/common/zip_support.h"

#include <cstdint>
#include <ctime>

#include "archive/central_directory.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "screenlib/host/time_zone.h"

namespace dostools {

// Starts a tool and wraps the libzip calls that open an archive and keep member times to the
// second. The name is set before `run`, since messages and temporary files use it, and the zone
// object lives until `run` returns. setMemberTime() writes the field that memberTime() reads back:
// a flag byte, then the time in four bytes, lowest first.
int archiverMain(const char* name, int argc, char** argv, int (*run)(int argc, char** argv)) {
    setProgramName(name);
    installTempCleanup();
    const screenlib::host::TimeZoneReadOnce zone;
    return run(argc, argv);
}

zip_t* openArchive(const std::string& dosName, int flags,
                   const std::function<zip_source_t*(const std::string& host, zip_error_t* error)>& makeSource,
                   std::string& host) {
    std::string problem;
    if (!hostPath(dosName, host, problem)) {
        complain("cannot open zip archive " + quoted(dosName) + ": " + problem);
        return nullptr;
    }
    if (isDirectory(host)) {
        complain("cannot open zip archive " + quoted(dosName) + ": is a directory");
        return nullptr;
    }
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = makeSource(host, &ze);
    // On success the archive owns the source; on failure it still belongs to this function, which
    // frees it below.
    zip_t* za = src ? zip_open_from_source(src, flags, &ze) : nullptr;
    if (!za) {
        if (src) zip_source_free(src);
        complain("cannot open zip archive " + quoted(dosName) + ": " + zipErrorText(&ze));
    }
    zip_error_fini(&ze);
    return za;
}

std::time_t memberTime(zip_t* za, zip_uint64_t index, bool& exact) {
    // The central header is asked first, the local one only when that has no usable field.
    for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
        zip_uint16_t len = 0;
        const zip_uint8_t* d = zip_file_extra_field_get_by_id(za, index, archive::kExtendedTimestamp, 0, &len, where);
        // Five bytes are the flags and a 32-bit time; bit 0 of the flags says that the
        // modification time is present.
        if (d && len >= 5 && (d[0] & 1)) {
            // Bytes 80 51 01 00 give 0x00015180, which is 86400, one day after the epoch.
            std::uint32_t t = static_cast<std::uint32_t>(d[1]) | static_cast<std::uint32_t>(d[2]) << 8 |
                              static_cast<std::uint32_t>(d[3]) << 16 | static_cast<std::uint32_t>(d[4]) << 24;
            exact = true;
            return static_cast<std::time_t>(t);
        }
    }
    // Without any known time the result is 0, with `exact` false.
    exact = false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) return st.mtime;
    return 0;
}

bool setMemberTime(zip_t* za, zip_uint64_t index, std::time_t mtime) {
    const zip_flags_t both = ZIP_FL_LOCAL | ZIP_FL_CENTRAL;
    // Old fields must go first: the new one is added beside any that remain, and memberTime()
    // reads only the first.
    if (zip_file_extra_fields_count_by_id(za, index, archive::kExtendedTimestamp, both) > 0 &&
        zip_file_extra_field_delete_by_id(za, index, archive::kExtendedTimestamp, ZIP_EXTRA_FIELD_ALL, both) < 0)
        return false;
    auto t = static_cast<std::uint32_t>(mtime);
    const zip_uint8_t field[5] = {1, static_cast<zip_uint8_t>(t), static_cast<zip_uint8_t>(t >> 8),
                                  static_cast<zip_uint8_t>(t >> 16), static_cast<zip_uint8_t>(t >> 24)};
    if (zip_file_extra_field_set(za, index, archive::kExtendedTimestamp, ZIP_EXTRA_FIELD_NEW, field, sizeof field, both) < 0)
        return false;
    // Sets the DOS time too, for readers that ignore the extra field.
    return zip_file_set_mtime(za, index, mtime, 0) == 0;
}

}  // namespace dostools
