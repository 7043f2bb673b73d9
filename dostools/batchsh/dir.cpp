// The built-in dir: a directory's listing as the PC's interpreter gives it.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "dostools/batchsh/interpreter.h"
#include "dostools/common/tool_support.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"

namespace batchsh {

namespace dp = screenlib::dospath;
using screenlib::HostError;

namespace {

// Digits are taken from the right, with a comma put in before the 4th, 7th and so on, then the
// string is reversed: 1234567 builds up as "765,432,1" and comes out as "1,234,567". Testing count
// first keeps a comma off the end, and 0 gives "0".
std::string withThousands(unsigned long long n) {
    std::string digits = std::to_string(n);
    std::string r;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0) r.push_back(',');
        r.push_back(*it);
        ++count;
    }
    std::reverse(r.begin(), r.end());
    return r;
}

// Pads but never cuts: a name longer than the column is kept whole and pushes the rest of its line
// to the right.
std::string padRight(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string dirLine(const std::string& name, const struct stat& st) {
    char when[32];
    struct tm tm;
    localtime_r(&st.st_mtime, &tm);
    // Twelve-hour clock: hours 0 and 12 both show as 12, and 13 shows as 1; the a or p suffix
    // tells them apart.
    int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    // tm_mon counts from 0 and tm_year from 1900, so a year stored as 124 prints as 24.
    std::snprintf(when, sizeof when, "%02d-%02d-%02d  %2d:%02d%c", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100,
                  hour, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
    // Both forms are 14 wide, which keeps the date column aligned.
    std::string size = S_ISDIR(st.st_mode) ? padRight("<DIR>", 14)
                                           : padLeft(withThousands(static_cast<unsigned long long>(st.st_size)), 14);
    return padRight(name, 20) + " " + size + "  " + when;
}

// Where a dir argument points: the directory to list and the pattern of the
// names shown (every name when it names a directory). False when the path
// leads nowhere.
bool listingTarget(const std::string& spec, std::string& directory, std::string& pattern) {
    pattern = "*.*";
    try {
        std::string host = spec.empty() ? std::string(".") : dp::resolve(spec);
        if (dostools::isDirectory(host)) {
            directory = host;
        } else {
            std::string t = dp::translate(spec);
            auto slash = t.find_last_of('/');
            pattern = slash == std::string::npos ? t : t.substr(slash + 1);
            directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : dp::resolve(t.substr(0, slash)));
        }
        return true;
    } catch (const HostError&) {
        return false;
    }
}

struct Entry {
    std::string name;
    struct stat st;
};

// The entries of `directory` whose names `pattern` matches, sorted by name
// without regard to case. False when the directory cannot be read.
bool matchingEntries(const std::string& directory, const std::string& pattern, std::vector<Entry>& entries) {
    DIR* d = ::opendir(directory.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == ".." || !dp::wildMatch(pattern, n)) continue;
        Entry entry{n, {}};
        // An entry whose status cannot be read, such as one deleted since readdir returned it, is
        // left out without failing the listing.
        if (statPath(joinPath(directory, n), entry.st)) entries.push_back(entry);
    }
    ::closedir(d);
    // Names that differ only in case compare equal, and std::sort leaves their order unspecified.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return dostools::lowerCase(a.name) < dostools::lowerCase(b.name);
    });
    return true;
}

// One line per entry, then the count and bytes of the files and the bytes
// free on the directory's file system.
void printEntries(const std::string& directory, const std::vector<Entry>& entries) {
    unsigned long long bytes = 0;
    int files = 0;
    for (const Entry& e : entries) {
        outLine(dirLine(e.name, e.st));
        // Directories get a line but add to neither total.
        if (!S_ISDIR(e.st.st_mode)) {
            ++files;
            bytes += static_cast<unsigned long long>(e.st.st_size);
        }
    }
    char line[96];
    std::snprintf(line, sizeof line, "%9d file(s) %14s bytes", files, withThousands(bytes).c_str());
    outLine(line);
    struct statvfs vfs;
    if (::statvfs(directory.c_str(), &vfs) == 0) {
        // f_bavail is the space open to unprivileged users, counted in f_frsize units; the cast
        // makes the product 64 bits wide.
        unsigned long long freeBytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
        std::snprintf(line, sizeof line, "%24s bytes free", withThousands(freeBytes).c_str());
        outLine(line);
    }
}

}  // namespace

// Only the first argument is used; with none, the current directory is listed.
Outcome Interpreter::dir(std::string_view argText) {
    auto args = splitWords(argText);
    std::string spec = args.empty() ? std::string() : args[0];
    if (dp::hasUnmappedDrive(spec)) {
        errLine("Invalid drive");
        return {1, false};
    }
    std::string directory, pattern;
    std::vector<Entry> entries;
    // The order matters: listingTarget fills in the directory and pattern that matchingEntries
    // reads.
    if (!listingTarget(spec, directory, pattern) || !matchingEntries(directory, pattern, entries)) {
        errLine("File not found");
        return {1, false};
    }
    outLine(" Directory of " + dp::displayDir(directory));
    outLine("");
    // The heading is already out by now, so a pattern without matches, or an empty directory,
    // shows it and then fails with status 1.
    if (entries.empty()) {
        errLine("File not found");
        return {1, false};
    }
    printEntries(directory, entries);
    return {};
}

}  // namespace batchsh
