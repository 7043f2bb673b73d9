// libzip helpers shared by the archivers: error texts and member times.
#pragma once

#include <zip.h>

#include <ctime>
#include <functional>
#include <string>

#include "archive/zip_error.h"

namespace dostools {

// The text of a libzip error, with the system's reason where there is one.
using archive::zipErrorText;

// Opens the archive that the DOS path `dosName` names, through the source that
// `makeSource` builds for its host path (stored in `host`), with zip_open flags
// `flags`. On failure prints "cannot open zip archive 'x': reason" and returns null.
zip_t* openArchive(const std::string& dosName, int flags,
                   const std::function<zip_source_t*(const std::string& host, zip_error_t* error)>& makeSource,
                   std::string& host);

// An archiver's main: its name for its messages, its temporary files removed
// when a signal ends it, the local time zone read once (libzip converts the
// date of every entry), then `run` with the arguments; gives its exit status.
int archiverMain(const char* name, int argc, char** argv, int (*run)(int argc, char** argv));

// The modification time of a member: the exact one of the extended timestamp
// field when the member has it, else the two-second DOS time. `exact` tells which.
std::time_t memberTime(zip_t* za, zip_uint64_t index, bool& exact);

// Gives a member the extended timestamp field with `mtime` in its local and
// central headers, replacing any it had. False on failure (error in `za`).
bool setMemberTime(zip_t* za, zip_uint64_t index, std::time_t mtime);

}  // namespace dostools
