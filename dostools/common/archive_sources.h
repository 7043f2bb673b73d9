// libzip sources of the packer: the archive being rebuilt, and the files being added.
#pragma once

#include <zip.h>

#include <functional>
#include <string>

namespace dostools {

// A read/write source for the archive at `archivePath` (host path). It reads
// the existing archive (a missing one counts as a new, empty archive) and
// writes the new archive into a temporary file in `buildDir`. On commit the new
// archive is synced and moved over the old one: by a rename, or, when buildDir
// lies on another file system, by a copy into a temporary file beside the
// archive and a rename of that. Until that last rename the old archive is
// untouched; a failed or abandoned build leaves no temporary file behind.
// Before it reads the old archive the source waits for the archive's update
// lock (FileLock::waitForReplaced), calling `onLongWait` once when that takes
// more than a second, and holds it until it is freed; holding it, it removes
// the temporary files that a killed update of this archive left in both
// directories. Returns null with `error` set when a directory or the archive
// cannot be opened or locked.
zip_source_t* archiveSource(const std::string& archivePath, const std::string& buildDir,
                            const std::function<void()>& onLongWait, zip_error_t* error);

// What a file source tells its owner while libzip reads it.
struct InputEvents {
    std::function<void()> opened;             // libzip starts reading the file
    std::function<void(int errnum)> failed;   // opening or reading failed
};

// A read source for the file `hostPath`, with its size, modification time and
// Unix attributes as lstat() gave them when it was made. A file of at most
// kWholeDeflateLimit bytes (codecs.h) gives its deflate data, made whole by
// libdeflate when libzip opens it, for libzip to copy as it is (the member's
// method must be deflate); a larger or empty one gives its bytes, read in large
// blocks, for libzip to compress.
zip_source_t* inputFileSource(const std::string& hostPath, InputEvents events, zip_error_t* error);

}  // namespace dostools
