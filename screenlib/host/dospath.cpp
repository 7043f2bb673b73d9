// DOS path translation for the host file system.
#include "screenlib/host/dospath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "screenlib/host/blanks.h"
#include "screenlib/host/errors.h"

namespace screenlib::dospath {

namespace {

// Splits at '/' only, so callers turn backslashes into slashes first. Empty names are kept: "/A/"
// gives "", "A" and "". translate relies on this to join the names back with the same slashes, and
// resolve to tell where a path begins at the root.
std::vector<std::string> splitNames(const std::string& p) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : p) {
        if (c == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    return parts;
}

void dropTrailingBlanks(std::string& s) { s.resize(withoutTrailingBlanks(s).size()); }

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Names compare byte by byte; the casts keep bytes above 127 from reaching tolower as negative
    // values, which it does not accept.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Uses lstat, so a link whose target is gone still counts as an entry, and resolve keeps its exact
// name instead of looking for another spelling.
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Gives "" when the path cannot be resolved, for instance because part of it does not exist.
// driveOf and displayDir take that as having no real path.
std::string realPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

// The entry of `dir` that equals `name` without regard to case, or "" when none.
std::string findInsensitive(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // When several entries differ only in case, the first that readdir happens to return wins,
        // and that order is not sorted.
        if (iequal(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

bool matchFrom(std::string_view p, std::string_view n) {
    // starP is the last '*' taken and starN the place in the name where the text after it is being
    // tried. "*.TXT" on "A.B.TXT" first tries ".TXT" at 0, then at 1, where the dot fits but 'B'
    // does not, then at 2 and at 3, where the rest matches.
    std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' ||
                              std::tolower(static_cast<unsigned char>(p[pi])) ==
                                  std::tolower(static_cast<unsigned char>(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star swallows one more character and the pattern resumes just
            // after it. Going back to an earlier star is not needed, since the latest one can
            // absorb whatever that would have taken.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // The name is used up here, so what is left of the pattern may only be stars, which match
    // nothing.
    return pi == p.size();
}

}  // namespace

bool isDirectory(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool hasDrive(std::string_view dosPath) {
    return dosPath.size() >= 2 && dosPath[1] == ':' && std::isalpha(static_cast<unsigned char>(dosPath[0]));
}

bool isDriveOnly(std::string_view dosPath) { return dosPath.size() == 2 && hasDrive(dosPath); }

bool hasUnmappedDrive(std::string_view dosPath) { return hasDrive(dosPath) && driveDirectory(dosPath[0]).empty(); }

char driveLetter(std::string_view dosPath) {
    return hasDrive(dosPath) ? static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0]))) : 0;
}

// The environment is read at each call, so a changed mapping takes effect at once. A variable set
// to nothing counts as unmapped.
std::string driveDirectory(char letter) {
    std::string var = "DOS_DRIVE_";
    var.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    const char* dir = std::getenv(var.c_str());
    return dir ? dir : "";
}

Drive driveOf(const std::string& hostDir) {
    Drive best;
    std::string d = realPath(hostDir);
    if (d.empty()) return best;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string mapped = driveDirectory(letter);
        if (mapped.empty()) continue;
        std::string root = realPath(mapped);
        if (root.empty()) continue;
        // The character after the root must be a slash, or a drive at /data would also claim
        // /database.
        bool inside = d == root || root == "/" ||
                      (d.size() > root.size() && d.compare(0, root.size(), root) == 0 && d[root.size()] == '/');
        // The longest root wins: with C on /data and D on /data/work, /data/work/x belongs to D.
        // The comparison is strict, so of two letters mapped to one directory the earlier is kept.
        if (inside && root.size() > best.root.size()) best = Drive{letter, root};
    }
    return best;
}

std::string displayDir(const std::string& hostDir) {
    Drive drive = driveOf(hostDir);
    if (!drive.letter) return realPath(hostDir).empty() ? hostDir : realPath(hostDir);
    std::string d = realPath(hostDir);
    // With D on /data/work, /data/work/x/y leaves "/x/y", which loses its slash and becomes
    // "D:\x\y". The drive's own directory leaves nothing and shows as "D:\".
    std::string rest = d.substr(drive.root == "/" ? 1 : drive.root.size());
    if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, drive.letter) + ":\\" + rest;
}

std::string translate(std::string_view dosPath) {
    std::string p(dosPath);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (hasDrive(p)) {
        const std::string dir = driveDirectory(p[0]);
        if (dir.empty()) throw HostError{err::PathNotFound};
        // Leading slashes go, so "C:X" and "C:\X" name the same file: a drive has no current
        // directory of its own here. With DOS_DRIVE_C set to /srv/c/, both give /srv/c/X.
        std::string rest = p.substr(2);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        std::string base = dir;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        p = rest.empty() ? base : base + "/" + rest;
    }
    auto names = splitNames(p);
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        dropTrailingBlanks(names[i]);
        if (i) out.push_back('/');
        out += names[i];
    }
    return out;
}

std::string resolve(std::string_view dosPath) {
    std::string p = translate(dosPath);
    auto names = splitNames(p);
    std::string out;
    bool absolute = !p.empty() && p[0] == '/';
    std::size_t start = absolute ? 1 : 0;
    if (absolute) out = "/";
    // Cleared at the first name that matches no entry. Nothing can exist below it, so later names
    // are taken as written without searching directories.
    bool stillExists = true;
    for (std::size_t i = start; i < names.size(); ++i) {
        std::string name = names[i];
        std::string prefix = out;
        // A slash is added only where one is missing, so doubled slashes collapse, while a
        // trailing one survives; FileTable::open refuses a path that ends in one.
        if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
        if (stillExists && !name.empty() && name != "." && name != ".." && !exists(prefix + name)) {
            std::string other = findInsensitive(prefix.empty() ? "." : prefix, name);
            if (!other.empty())
                name = other;
            else
                stillExists = false;
        }
        out = prefix + name;
    }
    return out;
}

bool parentExists(const std::string& hostPath) {
    auto slash = hostPath.find_last_of('/');
    // A bare name lies in the current directory, which is taken to exist.
    if (slash == std::string::npos) return true;
    std::string dir = slash == 0 ? "/" : hostPath.substr(0, slash);
    return isDirectory(dir);
}

int errorFromErrno(int e, const std::string& hostPath, bool forReading) {
    switch (e) {
    case ENOENT:
        if (!parentExists(hostPath)) return err::PathNotFound;
        // Outside reading, a missing name gives 76 even when its parent is there.
        return forReading ? err::FileNotFound : err::PathNotFound;
    case ENOTDIR: return err::PathNotFound;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return err::PathFileAccess;
    case ENAMETOOLONG: return err::BadFileNameOrNumber;
    default: return err::PathFileAccess;
    }
}

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool sameName(std::string_view a, std::string_view b) {
    return iequal(withoutTrailingBlanks(a), withoutTrailingBlanks(b));
}

bool wildMatch(std::string_view pattern, std::string_view name) {
    // Taken literally, this pattern would demand a dot and miss a name such as README.
    if (pattern == "*.*") return true;
    return matchFrom(pattern, name);
}

// The views point into the caller's text, which must outlive the list.
std::vector<std::string_view> namesOf(std::string_view path) {
    std::vector<std::string_view> names;
    eachName(path, [&](std::string_view name) { names.push_back(name); });
    return names;
}

std::string baseName(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> expand(std::string_view dosSpec) {
    std::string host = translate(dosSpec);
    auto slash = host.find_last_of('/');
    std::string dirPart = slash == std::string::npos ? "" : host.substr(0, slash == 0 ? 1 : slash);
    std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
    // The pattern is kept out of resolve, which would otherwise look for it as a file name. An
    // empty directory part means the current one.
    std::string dir = dirPart.empty() ? std::string(".") : resolve(dirPart);
    if (!isDirectory(dir)) throw HostError{err::PathNotFound};
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw HostError{err::PathFileAccess};
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (!wildMatch(pattern, n)) continue;
        // For a spec without a directory the results are bare names, without "./" before them.
        std::string full = dirPart.empty() ? n : (dir == "/" ? "/" + n : dir + "/" + n);
        struct stat st;
        // lstat leaves out links, even those to ordinary files, along with directories. No match
        // gives an empty list and no error; removeFiles turns that into 53.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(full);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace screenlib::dospath
