// The member names of the archive of saved messages, compared with a new unique name.
#include "converter/archive_members.h"

#include <zip.h>

#include <string>
#include <vector>

#include "screenlib/host/dospath.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/time_zone.h"

namespace converter {

namespace {

bool sameParts(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!screenlib::dospath::sameName(a[i], b[i])) return false;
    return true;
}

}  // namespace

bool archiveHoldsName(std::string_view archivePath, std::string_view name) {
    // Missing, on an unmapped drive, or no ordinary file (opening a pipe could wait for ever).
    if (!screenlib::dosfs::fileExists(archivePath)) return false;
    const std::string host = screenlib::dospath::resolve(archivePath);
    int error = 0;
    const screenlib::host::TimeZoneReadOnce zone;  // libzip converts every entry's date
    zip_t* za = zip_open(host.c_str(), ZIP_RDONLY, &error);
    if (!za) return false;

    const auto wanted = screenlib::dospath::namesOf(name);
    bool held = false;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && !held; ++i) {
        // The bytes as stored, as the name's own bytes were written.
        const char* stored = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!stored) continue;
        const auto parts = screenlib::dospath::namesOf(stored);
        held = sameParts(parts, wanted) ||
               (!parts.back().empty() && sameParts({parts.back()}, wanted));
    }
    zip_discard(za);
    return held;
}

}  // namespace converter
