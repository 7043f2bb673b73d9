// pkzip: adds files to a ZIP archive, rebuilding it under a temporary name first.
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "dostools/common/archive_sources.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "dostools/common/zip_support.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/utf8.h"

namespace {

using namespace dostools;

constexpr int kDeflateLevel = 6;

const char* const kUsage[] = {
    "usage: pkzip [options] zipfile filespec...",
    "Adds the files that the file specs name (wildcards * and ?, any case) to the",
    "ZIP archive, deflated, under their names without directories. The archive is",
    "written under a temporary name and replaces the old one only when complete;",
    "one pkzip at a time updates an archive, a second one waits for the first.",
    "options (anywhere on the line):",
    "  -a        add the files, replacing members of the same name (the default)",
    "  -u        update: add only files that are new or newer than their member",
    "  -z        ask for an archive comment (an empty answer keeps the old one)",
    "  -b<dir>   build the new archive in <dir>, then move it into place",
    "  -h, --help  show this text and end",
    "  --version   show the version number and end",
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
Parsed parseArguments(int argc, char** argv, Options& o) {
    return parseCommandLine(
        argc, argv, "auzb::",
        [&](char letter, const char* value) {
            // Options -a and -u write the same flag, so the one handled last wins: after "-u -a"
            // every matching file is added, whatever its age.
            if (letter == 'a') o.update = false;
            if (letter == 'u') o.update = true;
            if (letter == 'z') o.comment = true;
            if (letter == 'b') {
                // Value is null when -b stands alone; returning false rejects the command line
                // after the hint.
                if (!value) {
                    complain("option -b needs a directory, as in -bC:\\TEMP");
                    return false;
                }
                o.buildElsewhere = true;
                o.buildDir = value;
            }
            return true;
        },
        [&](const std::string& arg) {
            // The first plain argument becomes the archive and later ones become file specs in
            // their order, wherever options stand between them.
            if (o.zipfile.empty())
                o.zipfile = arg;
            else
                o.specs.push_back(arg);
        });
}

// Typed text arrives as PC bytes; ZIP comments are kept as ASCII or UTF-8.
std::string commentText(const std::string& typed) {
    // Plain ASCII is valid UTF-8 and also passes through here. Otherwise the whole text is
    // converted byte by byte: a lone 0x81 is not valid UTF-8 and becomes the letter u with
    // diaeresis.
    if (screenlib::utf8::isValid(typed)) return typed;
    std::string out;
    // The cast matters where char is signed: byte 0x81 would otherwise arrive as -127 instead of
    // 129.
    for (char c : typed) out += screenlib::cp437ToUtf8(static_cast<unsigned char>(c));
    return out;
}

// The directory the new archive is built in: -b's when it can be used, else
// the archive's own, with a warning (a missing drive is no reason to stop).
std::string chooseBuildDir(const Options& o, const std::string& archiveDir) {
    if (!o.buildElsewhere) return archiveDir;
    std::string host, problem;
    if (hostPath(o.buildDir, host, problem)) {
        // An empty host path is taken as the current directory, so that the directory test has a
        // name to look at.
        if (host.empty()) host = ".";
        if (isDirectory(host)) return host;
        problem = "no such directory";
    }
    complain("cannot build in " + quoted(o.buildDir) + ": " + problem + "; building beside the archive instead");
    return archiveDir;
}

// One file accepted for the archive. It outlives addFile because libzip reads the sources only in
// zip_close, when the callbacks look up the entry and may store a read error in it.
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
    // The size test must come before the subtraction, which would wrap around for a name shorter
    // than four characters.
    return name.compare(0, prefix.size(), prefix) == 0 && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Queues the files of the file specs into the open archive, then writes it.
class Packer {
public:
    // Takes over za: the destructor discards it unless finish has closed it. The options are held
    // by reference and must outlive the packer. The archive's stat result is kept so that addSpec
    // can recognise the archive among the matched files.
    Packer(zip_t* za, const Options& o, const std::string& archive) : za_(za), o_(o) {
        archiveExists_ = ::stat(archive.c_str(), &archiveStat_) == 0;
        queued_.reserve(64);
    }
    ~Packer() {
        // Discarding drops all queued changes without writing, which is how an early return in run
        // leaves the archive alone. It happens in the destructor body, while the members that the
        // source callbacks use still exist.
        if (za_) zip_discard(za_);
    }

    // Queues the files that `spec` names; false when one cannot be queued.
    bool addSpec(const std::string& spec) {
        std::vector<std::string> files;
        try {
            files = screenlib::dospath::expand(spec);
        } catch (const screenlib::HostError& e) {
            complain("cannot look for " + quoted(spec) + ": " +
                     (e.number == screenlib::err::PathNotFound ? "path not found" : "directory cannot be read"));
            // An unreadable directory costs only this spec: the run goes on with the others and
            // ends with the partial status.
            partial_ = true;
            return true;
        }
        bool matched = false;
        for (const std::string& path : files) {
            struct stat st;
            // Because lstat does not follow links, symbolic links are skipped along with
            // directories, devices and files that vanished since the expansion.
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // Device and inode identify the archive however its path is spelled, so a wildcard
            // such as *.* does not pack the archive into itself.
            if (archiveExists_ && st.st_dev == archiveStat_.st_dev && st.st_ino == archiveStat_.st_ino) continue;
            std::string name = screenlib::dospath::baseName(path);
            if (isOwnTemporary(name)) continue;
            // Set before addFile, so a file that -u finds up to date or that is a duplicate still
            // counts as a match.
            matched = true;
            if (!addFile(path, name, st)) return false;
        }
        if (matched) {
            anyMatched_ = true;
        } else {
            complain("no files match " + quoted(spec));
            partial_ = true;
        }
        return true;
    }

    bool anyMatched() const { return anyMatched_; }

    // -z: shows the comment there is and takes a new one from the keyboard.
    void askComment() {
        zip_int32_t len = 0;
        const char* old = zip_get_archive_comment(za_, &len, 0);
        // The comment is copied by its length, since libzip does not promise a terminating null.
        if (old && len > 0) report("  Current archive comment: " + std::string(old, static_cast<std::size_t>(len)));
        std::string typed;
        if (!askLine("Archive comment (Enter alone keeps it): ", typed) || typed.empty()) return;
        std::string text = commentText(typed);
        // The ZIP format holds the comment length in 16 bits. Without the cut, a text of 65536
        // bytes would be cast to length 0.
        if (text.size() > 0xffff) text.resize(0xffff);
        if (zip_set_archive_comment(za_, text.data(), static_cast<zip_uint16_t>(text.size())) < 0) {
            complain("cannot set the archive comment: " + std::string(zip_strerror(za_)));
            partial_ = true;
        } else {
            commentChanged_ = true;
        }
    }

    // Writes the new archive when anything changed; the exit status.
    int finish() {
        int ok = partial_ ? exitcode::Partial : exitcode::Ok;
        // With -u every matched file may have been skipped, leaving the queue empty; a new comment
        // alone is still reason to write. On this return the destructor discards the handle.
        if (queued_.empty() && !commentChanged_) {
            report("  Nothing to update: every file is as old as its copy in " + o_.zipfile);
            return ok;
        }
        // Here libzip reads, compresses and writes, so the progress lines and read errors of the
        // callbacks arise during this call. On failure the handle stays valid, which lets
        // zip_strerror use it below and leaves it for the destructor.
        if (zip_close(za_) < 0) {
            for (const Queued& q : queued_)
                if (q.readErrno) complain("cannot read " + quoted(q.path) + ": " + systemError(q.readErrno));
            complain("cannot write zip archive " + quoted(o_.zipfile) + ": " + zip_strerror(za_) +
                     (archiveExists_ ? "; the old archive is unchanged" : ""));
            return exitcode::WriteFailed;
        }
        // A successful zip_close has freed the handle; clearing it keeps the destructor from
        // discarding it again.
        za_ = nullptr;
        return ok;
    }

private:
    bool addFile(const std::string& path, const std::string& name, const struct stat& st) {
        // Names are compared without case and the first file wins: after A\README.TXT,
        // B\readme.txt is skipped with a message. The same path met again through overlapping
        // specs is passed over silently.
        auto [it, fresh] = taken_.emplace(lowerCase(name), path);
        if (!fresh) {
            if (it->second != path)
                complain("skipping " + quoted(path) + ": a file named " + quoted(name) + " is added already");
            return true;
        }
        // Gives the member's index, or -1 when there is none; the index later decides between
        // replacing and adding.
        zip_int64_t existing = zip_name_locate(za_, name.c_str(), ZIP_FL_NOCASE);
        if (o_.update && existing >= 0) {
            bool exact = false;
            // Example: for a member dated 12:00:10 with an inexact time, a file of 12:00:11 counts
            // as unchanged and one of 12:00:12 is added. With an exact time, 12:00:11 is already
            // newer.
            std::time_t archived = memberTime(za_, static_cast<zip_uint64_t>(existing), exact);
            // A DOS time is kept to two seconds and may be rounded either way.
            if (st.st_mtime <= archived + (exact ? 0 : 1)) return true;
        }
        queued_.push_back({name, path, existing >= 0, st.st_size == 0, 0});
        // The callbacks keep an index, not a pointer, because later push_back calls may move the
        // entries. They also capture this, so the packer must stay in place until the archive is
        // closed or discarded.
        std::size_t slot = queued_.size() - 1;
        InputEvents events;
        events.opened = [this, slot] {
            const Queued& q = queued_[slot];
            const char* doing = q.replacing ? "  Updating: " : q.empty ? "  Storing: " : "  Deflating: ";
            report(doing + screenlib::caretForm(q.name));
        };
        events.failed = [this, slot](int errnum) { queued_[slot].readErrno = errnum; };

        zip_error_t ze;
        zip_error_init(&ze);
        zip_source_t* in = inputFileSource(path, events, &ze);
        // The text is copied out before zip_error_fini releases the error; a source that could not
        // be made leaves its reason here and not in the archive handle.
        std::string why = in ? "" : zipErrorText(&ze);
        zip_error_fini(&ze);
        zip_int64_t idx = -1;
        if (in) {
            // Replacing returns 0 on success while adding returns the new index, so both are
            // brought to one form: the member's index, or -1 on failure.
            if (existing >= 0)
                idx = zip_file_replace(za_, static_cast<zip_uint64_t>(existing), in, 0) == 0 ? existing : -1;
            else
                idx = zip_file_add(za_, name.c_str(), in, 0);
            // Libzip takes ownership of the source only when the call succeeds; after a failure it
            // must be freed here.
            if (idx < 0) zip_source_free(in);
        }
        auto index = static_cast<zip_uint64_t>(idx);
        // The test of idx comes first, so the huge number that -1 is cast to never reaches libzip.
        if (idx < 0 || zip_set_file_compression(za_, index, ZIP_CM_DEFLATE, kDeflateLevel) < 0 ||
            !setMemberTime(za_, index, st.st_mtime)) {
            complain("cannot add " + quoted(path) + ": " + (in ? zip_strerror(za_) : why));
            return false;
        }
        return true;
    }

    zip_t* za_;
    const Options& o_;
    // Meaningful only while archiveExists_ is true.
    struct stat archiveStat_ {};
    bool archiveExists_ = false;
    std::vector<Queued> queued_;
    std::unordered_map<std::string, std::string> taken_;  // lower-case member name -> path
    bool anyMatched_ = false;
    // Set by problems that do not stop the run; finish turns it into the exit status.
    bool partial_ = false;
    bool commentChanged_ = false;
};

// Parses the line, opens the archive, queues the specs, asks for the comment and lets finish
// write. Each return between the packer's creation and finish abandons the queued changes through
// its destructor.
int run(int argc, char** argv) {
    Options o;
    const Parsed parsed = argc < 2 ? Parsed::Bad : parseArguments(argc, argv, o);
    if (parsed != Parsed::Run) return answerCommandLine(parsed, kUsage);
    if (o.zipfile.empty() || o.specs.empty()) {
        complain(o.zipfile.empty() ? "no zip archive named" : "no files named to add");
        printUsage(kUsage);
        return exitcode::Usage;
    }

    std::string archive;
    // ZIP_CREATE allows an archive that does not exist yet. The build directory is chosen inside
    // the callback because its fallback, the archive's own directory, is known only from the host
    // path.
    zip_t* za = openArchive(
        o.zipfile, ZIP_CREATE,
        [&](const std::string& host, zip_error_t* e) {
            const std::string buildDir = chooseBuildDir(o, directoryOf(host));
            const auto tellWait = [&] {
                complain("waiting for another pkzip to finish its update of " + quoted(o.zipfile));
            };
            return archiveSource(host, buildDir, tellWait, e);
        },
        archive);
    if (!za) return exitcode::BadArchive;

    Packer packer(za, o, archive);
    for (const std::string& spec : o.specs)
        if (!packer.addSpec(spec)) return exitcode::WriteFailed;
    // Checked before the comment question, so -z asks nothing when no file matched.
    if (!packer.anyMatched()) {
        complain("nothing to add; " + quoted(o.zipfile) + " is left as it was");
        return exitcode::Partial;
    }
    if (o.comment) packer.askComment();
    return packer.finish();
}

}  // namespace

int main(int argc, char** argv) { return dostools::archiverMain("pkzip", argc, argv, run); }
