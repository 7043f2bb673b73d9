// The member names of the archive of saved messages, compared with a new unique name.
#include "converter/archive_members.h"

#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/file_table.h"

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
    try {
        const archive::ZipReader zip(screenlib::dospath::resolve(archivePath));
        const auto wanted = screenlib::dospath::namesOf(name);
        for (std::size_t i = 0; i < zip.members(); ++i) {
            // The bytes as stored, as the name's own bytes were written.
            const char* stored = zip.storedName(i);
            if (!stored) continue;
            const std::string_view file = archive::memberFileName(stored);
            if (sameParts(screenlib::dospath::namesOf(stored), wanted) || (!file.empty() && sameParts({file}, wanted)))
                return true;
        }
    } catch (const archive::ZipFailure&) {
    }
    return false;
}

}  // namespace converter
