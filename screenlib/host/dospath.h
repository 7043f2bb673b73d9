// DOS paths on the host: drive letters, backslashes, case-insensitive names, wildcards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace screenlib::dospath {

// The host path for a DOS path: every "\" becomes "/", a leading drive letter
// and colon become the directory that DOS_DRIVE_<letter> names, and trailing
// blanks of each name are dropped. Throws HostError{76} for an unmapped drive.
// A path with neither a drive nor a leading separator ("WORK\X", ".\ARCHIVE\",
// "..\X") stays relative, so the host takes it from the current directory, as
// DOS did.
std::string translate(std::string_view dosPath);

// True when the path begins with a drive letter and colon ("C:", "a:X").
bool hasDrive(std::string_view dosPath);
// True when the path is a drive letter and colon only ("a:", "C:").
bool isDriveOnly(std::string_view dosPath);
// True when the path begins with a drive letter whose directory is not set.
bool hasUnmappedDrive(std::string_view dosPath);
// The drive letter that the path begins with, in upper case; 0 when it has none.
char driveLetter(std::string_view dosPath);
// The host directory that DOS_DRIVE_<letter> names (either case of the
// letter), or "" when the drive is not mapped.
std::string driveDirectory(char letter);

// The drive whose directory holds the host directory `hostDir` (the deepest
// one when mappings nest), by the real paths of both: its letter and its real
// directory, or letter 0 when none holds it.
struct Drive {
    char letter = 0;
    std::string root;
};
Drive driveOf(const std::string& hostDir);
// A host directory as the user sees it: "C:\WORK" when it lies on a mapped
// drive, else its real host path (as given when it has none).
std::string displayDir(const std::string& hostDir);

// Like translate, then each name is matched against its directory's entries
// without regard to case when the exact name is not there. Names that match
// nothing are kept as written (a file that is created keeps that case).
std::string resolve(std::string_view dosPath);

// True when the directory that would hold `hostPath` exists.
bool parentExists(const std::string& hostPath);
// True when the host path names a directory (through links).
bool isDirectory(const std::string& hostPath);

// Maps an errno of a failed host operation to the PC error number. `hostPath`
// tells a missing file (53) from a missing directory in the path (76).
int errorFromErrno(int e, const std::string& hostPath, bool forReading);

// Case-insensitive match of one name against a pattern with * and ?;
// "*.*" matches every name, with or without a dot.
bool wildMatch(std::string_view pattern, std::string_view name);
bool hasWildcards(std::string_view name);

// True when two names of one directory level are the same DOS name: case does
// not matter and trailing blanks are ignored.
bool sameName(std::string_view a, std::string_view b);

// The ordinary files that a DOS file spec (wildcards allowed in its last name)
// names, as host paths, sorted by name. Missing directory: HostError{76}.
std::vector<std::string> expand(std::string_view dosSpec);

// The names of a host or DOS path, split at either slash ("A\B/C" gives A, B, C;
// "" gives one empty name).
std::vector<std::string_view> namesOf(std::string_view path);

// The same names handed to `take` one by one where they stand, no list made
// (for the thousands of member names an archive import looks at); a byte at a
// time, which for names this short is much faster than find_first_of, which
// asks memchr of the separators for each byte.
template <typename Take>
void eachName(std::string_view path, Take take) {
    for (;;) {
        std::size_t slash = 0;
        while (slash < path.size() && path[slash] != '/' && path[slash] != '\\') ++slash;
        take(path.substr(0, slash));
        if (slash == path.size()) return;
        path.remove_prefix(slash + 1);
    }
}

// Last name of a host or DOS path (after the last / or \).
std::string baseName(std::string_view path);

}  // namespace screenlib::dospath
