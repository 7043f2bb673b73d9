// pkzip: adds files to a ZIP archive, rebuilding it under a temporary name first.
#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "dostools/common/archive_sources.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "dostools/common/zip_support.h"
#include "screenlib/cp437.h"
#include "screenlib/dospath.h"
#include "screenlib/errors.h"

namespace {

using namespace dostools;

constexpr int kDeflateLevel = 6;

const char* const kUsage[] = {
    "usage: pkzip [options] zipfile filespec...",
    "Adds the files that the file specs name (wildcards * and ?, any case) to the",
    "ZIP archive, deflated, under their names without directories. The archive is",
    "written under a temporary name and replaces the old one only when complete.",
    "options (anywhere on the line):",
    "  -a        add the files, replacing members of the same name (the default)",
    "  -u        update: add only files that are new or newer than their member",
    "  -z        ask for an archive comment (an empty answer keeps the old one)",
    "  -b<dir>   build the new archive in <dir>, then move it into place",
    "exit status: 0 done, 1 some file specs matched nothing, 2 bad command line,",
    "  3 archive missing or damaged, 4 the archive could not be written",
};

struct Options {
    bool update = false;
    bool comment = false;
    bool buildElsewhere = false;
    std::string buildDir;  // as written after -b
    std::string zipfile;
    std::vector<std::string> specs;
};

// Options may stand anywhere; letters may be combined ("-uz"); -b takes the
// rest of its argument as the directory.
bool parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = dropTrailingBlanks(argv[i]);
        if (arg.empty()) continue;
        if (arg[0] == '-' && arg.size() > 1) {
            for (std::size_t k = 1; k < arg.size(); ++k) {
                char c = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[k])));
                if (c == 'a') {
                    o.update = false;
                } else if (c == 'u') {
                    o.update = true;
                } else if (c == 'z') {
                    o.comment = true;
                } else if (c == 'b') {
                    o.buildElsewhere = true;
                    o.buildDir = arg.substr(k + 1);
                    if (o.buildDir.empty()) {
                        complain("option -b needs a directory, as in -bC:\\TEMP");
                        return false;
                    }
                    break;
                } else {
                    complain("unknown option '-" + std::string(1, arg[k]) + "'");
                    return false;
                }
            }
        } else if (o.zipfile.empty()) {
            o.zipfile = arg;
        } else {
            o.specs.push_back(arg);
        }
    }
    return true;
}

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (extra == 4 || i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

// Typed text arrives as PC bytes; ZIP comments are kept as ASCII or UTF-8.
std::string commentText(const std::string& typed) {
    if (validUtf8(typed)) return typed;
    std::string out;
    for (char c : typed) out += screenlib::cp437ToUtf8(static_cast<unsigned char>(c));
    return out;
}

// The directory the new archive is built in: -b's when it can be used, else
// the archive's own, with a warning (a missing drive is no reason to stop).
std::string chooseBuildDir(const Options& o, const std::string& archiveDir) {
    if (!o.buildElsewhere) return archiveDir;
    std::string host, problem;
    if (hostPath(o.buildDir, host, problem)) {
        if (host.empty()) host = ".";
        if (isDirectory(host)) return host;
        problem = "no such directory";
    }
    complain("cannot build in " + quoted(o.buildDir) + ": " + problem + "; building beside the archive instead");
    return archiveDir;
}

struct Queued {
    std::string name;
    std::string path;
    bool replacing = false;
    bool empty = false;
    int readErrno = 0;
};

// Our own temporary files, which a wildcard in the build directory may meet.
bool isOwnTemporary(const std::string& name) {
    std::string prefix = "." + programName() + "-";
    return name.compare(0, prefix.size(), prefix) == 0 && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".tmp") == 0;
}

int run(int argc, char** argv) {
    Options o;
    if (argc < 2 || !parseArguments(argc, argv, o)) {
        printUsage(kUsage);
        return exitcode::Usage;
    }
    if (o.zipfile.empty() || o.specs.empty()) {
        complain(o.zipfile.empty() ? "no zip archive named" : "no files named to add");
        printUsage(kUsage);
        return exitcode::Usage;
    }

    std::string archive;
    std::string buildDir;
    zip_t* za = openArchive(
        o.zipfile, ZIP_CREATE,
        [&](const std::string& host, zip_error_t* e) {
            buildDir = chooseBuildDir(o, directoryOf(host));
            return archiveSource(host, buildDir, e);
        },
        archive);
    if (!za) return exitcode::BadArchive;
    zip_error_t ze;
    zip_error_init(&ze);
    struct stat archiveStat {};
    bool archiveExists = ::stat(archive.c_str(), &archiveStat) == 0;

    bool partial = false;
    std::vector<Queued> queued;
    queued.reserve(64);
    std::unordered_map<std::string, std::string> taken;  // lower-case member name -> path
    bool anyMatched = false;

    for (const std::string& spec : o.specs) {
        std::vector<std::string> files;
        try {
            files = screenlib::dospath::expand(spec);
        } catch (const screenlib::HostError& e) {
            complain("cannot look for " + quoted(spec) + ": " +
                     (e.number == screenlib::err::PathNotFound ? "path not found" : "directory cannot be read"));
            partial = true;
            continue;
        }
        bool matched = false;
        for (const std::string& path : files) {
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (archiveExists && st.st_dev == archiveStat.st_dev && st.st_ino == archiveStat.st_ino) continue;
            std::string name = screenlib::dospath::baseName(path);
            if (isOwnTemporary(name)) continue;
            matched = true;
            auto [it, fresh] = taken.emplace(lowerCase(name), path);
            if (!fresh) {
                if (it->second != path)
                    complain("skipping " + quoted(path) + ": a file named " + quoted(name) + " is added already");
                continue;
            }
            zip_int64_t existing = zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE);
            if (o.update && existing >= 0) {
                bool exact = false;
                std::time_t archived = memberTime(za, static_cast<zip_uint64_t>(existing), exact);
                // A DOS time is kept to two seconds and may be rounded either way.
                if (st.st_mtime <= archived + (exact ? 0 : 1)) continue;
            }
            queued.push_back({name, path, existing >= 0, st.st_size == 0, 0});
            std::size_t slot = queued.size() - 1;
            InputEvents events;
            events.opened = [&queued, slot] {
                const Queued& q = queued[slot];
                report((q.replacing ? "  Updating: " : q.empty ? "  Storing: " : "  Deflating: ") + q.name);
            };
            events.failed = [&queued, slot](int errnum) { queued[slot].readErrno = errnum; };
            zip_source_t* in = inputFileSource(path, events, &ze);
            zip_int64_t idx = -1;
            if (in) {
                if (existing >= 0)
                    idx = zip_file_replace(za, static_cast<zip_uint64_t>(existing), in, 0) == 0 ? existing : -1;
                else
                    idx = zip_file_add(za, name.c_str(), in, 0);
                if (idx < 0) zip_source_free(in);
            }
            if (idx < 0 || zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kDeflateLevel) < 0 ||
                !setMemberTime(za, static_cast<zip_uint64_t>(idx), st.st_mtime)) {
                complain("cannot add " + quoted(path) + ": " + (in ? zip_strerror(za) : zipErrorText(&ze)));
                zip_discard(za);
                zip_error_fini(&ze);
                return exitcode::WriteFailed;
            }
        }
        if (!matched) {
            complain("no files match " + quoted(spec));
            partial = true;
        } else {
            anyMatched = true;
        }
    }

    if (!anyMatched) {
        complain("nothing to add; " + quoted(o.zipfile) + " is left as it was");
        zip_discard(za);
        zip_error_fini(&ze);
        return exitcode::Partial;
    }

    bool commentChanged = false;
    if (o.comment) {
        zip_int32_t len = 0;
        const char* old = zip_get_archive_comment(za, &len, 0);
        if (old && len > 0) report("  Current archive comment: " + std::string(old, static_cast<std::size_t>(len)));
        std::string typed;
        if (askLine("Archive comment (Enter alone keeps it): ", typed) && !typed.empty()) {
            std::string text = commentText(typed);
            if (text.size() > 0xffff) text.resize(0xffff);
            if (zip_set_archive_comment(za, text.data(), static_cast<zip_uint16_t>(text.size())) < 0) {
                complain("cannot set the archive comment: " + std::string(zip_strerror(za)));
                partial = true;
            } else {
                commentChanged = true;
            }
        }
    }

    if (queued.empty() && !commentChanged) {
        report("  Nothing to update: every file is as old as its copy in " + o.zipfile);
        zip_discard(za);
        zip_error_fini(&ze);
        return partial ? exitcode::Partial : exitcode::Ok;
    }

    if (zip_close(za) < 0) {
        for (const Queued& q : queued)
            if (q.readErrno) complain("cannot read " + quoted(q.path) + ": " + systemError(q.readErrno));
        complain("cannot write zip archive " + quoted(o.zipfile) + ": " + zip_strerror(za) +
                 (archiveExists ? "; the old archive is unchanged" : ""));
        zip_discard(za);
        zip_error_fini(&ze);
        return exitcode::WriteFailed;
    }
    zip_error_fini(&ze);
    return partial ? exitcode::Partial : exitcode::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    setProgramName("pkzip");
    installTempCleanup();
    return run(argc, argv);
}
