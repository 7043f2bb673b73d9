// pkunzip: unpacks members of a ZIP archive into one directory, never outside it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/central_directory.h"
#include "dostools/common/codecs.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "dostools/common/zip_support.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/io.h"

namespace {

using namespace dostools;
using archive::CentralDirectory;
using archive::DirectoryEntry;
using archive::MemberData;

constexpr std::size_t kBlock = 1 << 20;

const char* const kUsage[] = {
    "usage: pkunzip [options] zipfile [outdir\\] [member...]",
    "Unpacks the members that the names select (wildcards * and ?, any case; no",
    "names: every member) into outdir, the first argument after the zipfile that",
    "ends in \\, / or : (default: the current directory). Stored directories are",
    "dropped; names with .. and links are refused; nothing is written elsewhere.",
    "options (anywhere on the line):",
    "  -o        overwrite existing files without asking",
    "  -h, --help  show this text and end",
    "  --version   show the version number and end",
    "exit status: 0 done, 1 a name matched no member or a member was refused,",
    "  2 bad command line, 3 archive missing or damaged, 4 a file could not be written",
};

struct Options {
    bool overwrite = false;
    std::string zipfile;
    bool haveOutDir = false;
    std::string outDir;
    std::vector<std::string> members;
};

bool endsAsDirectory(const std::string& arg) {
    char last = arg.back();
    return last == '\\' || last == '/' || last == ':';
}

// Options may stand anywhere, in either case; names are DOS names, so blanks
// at their end are no part of them.
Parsed parseArguments(int argc, char** argv, Options& o) {
    return parseCommandLine(
        argc, argv, "o",
        [&](char, const char*) {
            o.overwrite = true;
            return true;
        },
        [&](const std::string& arg) {
            if (o.zipfile.empty()) {
                o.zipfile = arg;
            } else if (!o.haveOutDir && endsAsDirectory(arg)) {
                o.haveOutDir = true;
                o.outDir = arg;
            } else {
                o.members.push_back(arg);
            }
        });
}

// What a stored name becomes in the output directory.
struct Target {
    std::string file;      // the last name; empty when there is none
    bool directory = false;  // a directory entry: nothing to unpack
    std::string refusal;   // why the entry is refused, or empty
};

// The name of member `index` as libzip reads it (an old archive's CP437 bytes
// become UTF-8), or null when it has none. A name whose stored bytes hold a
// control character is taken as stored, so that targetOf() refuses it and the
// messages show those bytes: read as CP437 they would turn into glyphs, in a
// name that no DOS file can have.
const char* memberName(zip_t* za, zip_uint64_t index) {
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (raw && screenlib::holdsControlCharacter(raw)) return raw;
    return zip_get_name(za, index, 0);
}

// Checks every component of the stored name: both slashes separate names, a
// drive prefix, absolute starts and the directory parts are dropped, and a
// ".." anywhere refuses the entry. Trailing blanks are no part of a DOS name,
// so ".. " is ".." too. A control character anywhere refuses the entry: such a
// name could end a line that a batch file or a message is made of. Only the
// last name is ever used.
Target targetOf(const std::string& stored) {
    Target t;
    if (stored.empty()) {
        t.refusal = "it has no name";
        return t;
    }
    if (screenlib::holdsControlCharacter(stored)) {
        t.refusal = "its name holds a control character";
        return t;
    }
    std::vector<std::string> parts;
    std::string cur;
    for (char c : stored) {
        if (c == '/' || c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    if (parts[0].size() >= 2 && parts[0][1] == ':' && std::isalpha(static_cast<unsigned char>(parts[0][0])))
        parts[0].erase(0, 2);
    for (const std::string& p : parts) {
        if (dropTrailingBlanks(p) == "..") {
            t.refusal = "its name leads out of the output directory";
            return t;
        }
    }
    std::string last = dropTrailingBlanks(parts.back());
    if (last.empty() || last == ".") {
        if (stored.back() == '/' || stored.back() == '\\')
            t.directory = true;
        else
            t.refusal = "its name holds no file name";
        return t;
    }
    t.file = parts.back();
    return t;
}

// The output directory's names, so that a file written as X replaces an x
// already there, as names do on the PC.
class DirectoryNames {
public:
    explicit DirectoryNames(int dirFd) {
        int fd = ::dup(dirFd);
        DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!d) {
            if (fd >= 0) ::close(fd);
            return;
        }
        while (dirent* e = ::readdir(d)) names_.emplace(lowerCase(e->d_name), e->d_name);
        ::closedir(d);
    }
    // The name that `name` stands for in the directory.
    std::string find(const std::string& name) const {
        auto it = names_.find(lowerCase(name));
        return it == names_.end() ? name : it->second;
    }
    void add(const std::string& name) { names_.emplace(lowerCase(name), name); }

private:
    std::unordered_map<std::string, std::string> names_;
};

// Whether every name is ASCII without wildcards. Such a name selects only a
// member whose name, or last part of it, is the name in any case: its stored
// name then ends in those ASCII bytes whatever its character set, so a look at
// the raw names, with nothing converted or copied, passes over the others.
bool plainAsciiNames(const std::vector<std::string>& patterns) {
    return std::all_of(patterns.begin(), patterns.end(), [](const std::string& p) {
        return !p.empty() && !screenlib::dospath::hasWildcards(p) &&
               std::all_of(p.begin(), p.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    });
}

// False only when no plain name can select the member whose raw name is `name`.
bool mayMatchPlainName(std::string_view name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [name](const std::string& p) {
        if (p.size() > name.size()) return false;
        std::string_view tail = name.substr(name.size() - p.size());
        for (std::size_t k = 0; k < p.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(tail[k])) != std::tolower(static_cast<unsigned char>(p[k])))
                return false;
        return true;
    });
}

// The output directory as a host path; created when it does not exist yet.
bool openOutputDirectory(const Options& o, std::string& host, int& fd) {
    std::string problem;
    host.clear();
    if (o.haveOutDir && !hostPath(o.outDir, host, problem)) {
        complain("cannot use output directory " + quoted(o.outDir) + ": " + problem);
        return false;
    }
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (host.empty()) host.push_back('.');  // no directory named: the current one
    fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && ::mkdir(host.c_str(), 0777) == 0)
        fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        complain("cannot use output directory " + quoted(o.outDir) + ": " + systemError(errno));
        return false;
    }
    return true;
}

// What the unpacker needs to know of one member, from libzip or from the
// directory read directly.
struct Member {
    bool haveAttributes = false;  // the making system and its attributes are known
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    bool encrypted = false;
    bool haveMethod = false;  // the compression method is known
    zip_uint16_t method = 0;
    bool haveSizeAndCrc = false;  // the size and CRC-32 of the member's data are known
    zip_uint64_t size = 0;
    std::uint32_t crc = 0;
};

// The data of one member, in pieces: raw (as stored) or decoded by libzip.
class MemberReader {
public:
    virtual ~MemberReader() = default;
    // Up to `capacity` bytes into `into`; 0 at the end, -1 on failure.
    virtual zip_int64_t read(unsigned char* into, std::size_t capacity) = 0;
    // Why the last read failed.
    virtual std::string error() = 0;
    // Ends the reading; what is wrong with the data then, or empty.
    virtual std::string finish() = 0;
};

// The members of an archive, in the order of its directory.
class Members {
public:
    virtual ~Members() = default;
    virtual std::size_t count() const = 0;
    // The stored name's bytes, or null when there are none to read.
    virtual const char* rawName(std::size_t index) = 0;
    // The stored name as a name (see memberName), or null with nameError() saying why.
    virtual const char* name(std::size_t index) = 0;
    virtual std::string nameError() = 0;
    virtual Member member(std::size_t index) = 0;
    // Opens the member's data, raw or decoded; null with `error` set on failure.
    virtual std::unique_ptr<MemberReader> open(std::size_t index, bool raw, std::string& error) = 0;
    // The member's modification time (see memberTime).
    virtual std::time_t mtime(std::size_t index) = 0;
};

// An archive opened through libzip: every kind it reads.
class LibzipMembers : public Members {
public:
    explicit LibzipMembers(zip_t* za) : za_(za) {}
    ~LibzipMembers() override { zip_discard(za_); }

    std::size_t count() const override { return static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_get_num_entries(za_, 0))); }
    const char* rawName(std::size_t index) override { return zip_get_name(za_, index, ZIP_FL_ENC_RAW); }
    const char* name(std::size_t index) override { return memberName(za_, index); }
    std::string nameError() override { return zip_strerror(za_); }

    Member member(std::size_t index) override {
        Member m;
        m.haveAttributes = zip_file_get_external_attributes(za_, index, 0, &m.opsys, &m.attributes) == 0;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, index, 0, &st) != 0) return m;
        m.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        m.haveMethod = (st.valid & ZIP_STAT_COMP_METHOD) != 0;
        m.method = st.comp_method;
        m.haveSizeAndCrc = (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC)) == (ZIP_STAT_SIZE | ZIP_STAT_CRC);
        m.size = st.size;
        m.crc = st.crc;
        return m;
    }

    std::unique_ptr<MemberReader> open(std::size_t index, bool raw, std::string& error) override {
        zip_file_t* in = zip_fopen_index(za_, index, raw ? ZIP_FL_COMPRESSED : 0);
        if (!in) {
            error = zip_strerror(za_);
            return nullptr;
        }
        return std::make_unique<Reader>(in, raw);
    }

    std::time_t mtime(std::size_t index) override {
        bool exact = false;
        return memberTime(za_, index, exact);
    }

private:
    class Reader : public MemberReader {
    public:
        Reader(zip_file_t* in, bool raw) : in_(in), raw_(raw) {}
        ~Reader() override {
            if (in_) zip_fclose(in_);
        }
        zip_int64_t read(unsigned char* into, std::size_t capacity) override { return zip_fread(in_, into, capacity); }
        std::string error() override { return zip_file_strerror(in_); }
        // libzip checks the CRC of what it decodes when the file is closed.
        std::string finish() override {
            int e = zip_fclose(in_);
            in_ = nullptr;
            return e != 0 && !raw_ ? zipErrorText(e) : std::string();
        }

    private:
        zip_file_t* in_;
        bool raw_;
    };

    zip_t* za_;
};

// An archive whose directory was read directly (see central_directory.h),
// holding only the members that a plain name may select, each of them stored
// or deflated, not encrypted, with a printable ASCII name (the same in every
// character set) and a sound local header. Their data is read raw.
class DirectMembers : public Members {
public:
    // False, with nothing kept, when the archive is not one that can be read
    // this way: then libzip opens it.
    bool open(const std::string& host, const std::vector<std::string>& patterns);
    ~DirectMembers() override {
        if (fd_ >= 0) ::close(fd_);
    }

    std::size_t count() const override { return chosen_.size(); }
    const char* rawName(std::size_t index) override { return chosen_[index].name.c_str(); }
    const char* name(std::size_t index) override { return rawName(index); }
    std::string nameError() override { return {}; }

    Member member(std::size_t index) override {
        const DirectoryEntry& e = chosen_[index].entry;
        Member m;
        m.haveAttributes = true;
        m.opsys = static_cast<zip_uint8_t>(e.madeBy >> 8);
        m.attributes = e.externalAttributes;
        m.haveMethod = m.haveSizeAndCrc = true;
        m.method = e.method;
        m.size = e.size;
        m.crc = e.crc;
        return m;
    }

    std::unique_ptr<MemberReader> open(std::size_t index, bool, std::string&) override {
        return std::make_unique<Reader>(fd_, chosen_[index].data.offset, chosen_[index].entry.compressedSize);
    }

    std::time_t mtime(std::size_t index) override {
        const Chosen& c = chosen_[index];
        DirectoryEntry e = c.entry;
        e.extra = c.centralExtra;
        return static_cast<std::time_t>(archive::entryTime(e, c.data.localExtra));
    }

private:
    struct Chosen {
        DirectoryEntry entry;      // its fields; the names are the copies below
        std::string name;          // the stored name, ended by a NUL
        std::string centralExtra;  // the central header's extra field
        MemberData data;
    };

    class Reader : public MemberReader {
    public:
        Reader(int fd, std::uint64_t offset, std::uint64_t size) : fd_(fd), offset_(offset), left_(size) {}
        zip_int64_t read(unsigned char* into, std::size_t capacity) override {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left_));
            if (want == 0) return 0;
            const ssize_t n = screenlib::io::readAt(fd_, into, want, static_cast<off_t>(offset_));
            if (n <= 0) {
                errno_ = n < 0 ? errno : 0;
                return -1;
            }
            offset_ += static_cast<std::uint64_t>(n);
            left_ -= static_cast<std::uint64_t>(n);
            return n;
        }
        // As libzip words a failed or short read of the archive.
        std::string error() override { return errno_ ? zipErrorText(ZIP_ER_READ, errno_) : zipErrorText(ZIP_ER_EOF); }
        std::string finish() override { return {}; }

    private:
        int fd_;
        std::uint64_t offset_;
        std::uint64_t left_;
        int errno_ = 0;
    };

    int fd_ = -1;
    std::vector<Chosen> chosen_;
};

class Unpacker {
public:
    Unpacker(Members& members, int dirFd, std::string dirPath, bool overwrite)
        : members_(members), dirFd_(dirFd), dirPath_(std::move(dirPath)), overwrite_(overwrite), names_(dirFd) {}

    int status() const { return status_; }
    bool stopped() const { return stopped_; }
    void fail(int code) { status_ = std::max(status_, code); }

    // Unpacks member `index` under the stored name `stored`.
    void unpack(std::size_t index, const std::string& stored) {
        Target t = targetOf(stored);
        if (t.directory) return;
        if (!t.refusal.empty()) return refuse(stored, t.refusal);
        const Member m = members_.member(index);
        if (m.haveAttributes) {
            auto mode = static_cast<mode_t>(m.attributes >> 16);
            if (m.opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0) {
                if (S_ISDIR(mode)) return;
                if (S_ISLNK(mode)) return refuse(stored, "it is a symbolic link, and links are not made");
                if (!S_ISREG(mode)) return refuse(stored, "it is no ordinary file");
            } else if (m.opsys == ZIP_OPSYS_DOS && (m.attributes & 0x10)) {
                return;  // a DOS directory entry
            }
        }
        if (m.encrypted) return refuse(stored, "it is encrypted");
        const bool stored_only = m.haveMethod && m.method == ZIP_CM_STORE;

        std::string file = names_.find(t.file);
        struct stat existing;
        if (::fstatat(dirFd_, file.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(existing.st_mode)) {
                complain("cannot unpack " + quoted(stored) + ": a directory named " + quoted(file) + " is in the way");
                return fail(exitcode::WriteFailed);
            }
            if (!overwrite_ && !askYesNo("Overwrite " + screenlib::caretForm(file) + " (y/n)? ")) {
                report("  Skipping: " + screenlib::caretForm(file));
                return;
            }
        }

        report((stored_only ? "  Extracting: " : "  Inflating: ") + screenlib::caretForm(file));
        TempFile out;
        if (!out.create(dirFd_, dirPath_)) return writeFailed(file, errno);
        Copy copy = decodesItself(m) ? copyRaw(index, m, out.fd()) : copyDecoded(index, out.fd());
        if (copy.writeErrno) return writeFailed(file, copy.writeErrno);
        if (!copy.damage.empty()) return damaged(stored, copy.damage);

        const std::time_t mtime = members_.mtime(index);
        const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::futimens(out.fd(), times);  // a file without its time is still the file
        if (!out.close(false) || !out.commit(dirFd_, file)) return writeFailed(file, errno);
        names_.add(file);
    }

private:
    // How copying a member's data went: a write error, or what is wrong with the data.
    struct Copy {
        int writeErrno = 0;
        std::string damage;
    };

    // Stored and deflated members are read raw and decoded here (ISA-L), with
    // the size and CRC-32 checked as libzip checks them; others go through libzip.
    static bool decodesItself(const Member& m) {
        return m.haveMethod && m.haveSizeAndCrc && (m.method == ZIP_CM_STORE || m.method == ZIP_CM_DEFLATE);
    }

    Copy copyDecoded(std::size_t index, int outFd) {
        Copy c;
        std::unique_ptr<MemberReader> in = members_.open(index, false, c.damage);
        if (!in) return c;
        zip_int64_t n;
        while ((n = in->read(inBuf_.data(), inBuf_.size())) > 0) {
            const std::string_view got(reinterpret_cast<const char*>(inBuf_.data()), static_cast<std::size_t>(n));
            if ((c.writeErrno = screenlib::io::writeAll(outFd, got)) != 0) break;
        }
        if (n < 0 && !c.writeErrno) c.damage = in->error();
        std::string closing = in->finish();
        if (!c.writeErrno && c.damage.empty()) c.damage = closing;
        return c;
    }

    Copy copyRaw(std::size_t index, const Member& m, int outFd) {
        Copy c;
        std::unique_ptr<MemberReader> in = members_.open(index, true, c.damage);
        if (!in) return c;
        const bool deflated = m.method == ZIP_CM_DEFLATE;
        if (deflated) inflater_.reset();
        std::uint32_t crc = 0;
        zip_uint64_t size = 0;
        auto emit = [&](const unsigned char* data, std::size_t len) {
            if (!deflated) crc = memberCrc(crc, data, len);
            size += len;
            c.writeErrno = screenlib::io::writeAll(outFd, {reinterpret_cast<const char*>(data), len});
            return c.writeErrno == 0;
        };
        bool ended = false;
        zip_int64_t n = 0;
        while (!ended && (n = in->read(inBuf_.data(), inBuf_.size())) > 0) {
            auto len = static_cast<std::size_t>(n);
            if (!deflated) {
                if (!emit(inBuf_.data(), len)) break;
                continue;
            }
            inflater_.input(inBuf_.data(), len);
            for (;;) {
                std::size_t produced = 0;
                Inflater::Step step = inflater_.step(outBuf_.data(), outBuf_.size(), produced);
                if (produced && !emit(outBuf_.data(), produced)) break;
                if (step == Inflater::Step::NeedInput) break;
                if (step == Inflater::Step::End) {
                    ended = true;  // bytes after the stream's end are no part of the member
                    break;
                }
                if (step == Inflater::Step::Bad) {
                    c.damage = zipErrorText(ZIP_ER_ZLIB, Z_DATA_ERROR);  // as libzip's inflate says it
                    break;
                }
            }
            if (c.writeErrno || !c.damage.empty()) break;
        }
        if (n < 0 && !c.writeErrno && c.damage.empty()) c.damage = in->error();
        in->finish();
        if (c.writeErrno || !c.damage.empty()) return c;
        // A stream cut short shows as a wrong CRC or size, as libzip reports it.
        if (deflated) crc = inflater_.crc();
        if (crc != m.crc) c.damage = zipErrorText(ZIP_ER_CRC);
        else if (size != m.size) c.damage = zipErrorText(ZIP_ER_INCONS);
        return c;
    }

    void refuse(const std::string& stored, const std::string& why) {
        complain("skipping " + quoted(stored) + ": " + why);
        fail(exitcode::Partial);
    }
    void damaged(const std::string& stored, const std::string& why) {
        complain("cannot unpack " + quoted(stored) + ": " + why + " (the archive is damaged)");
        fail(exitcode::BadArchive);
    }
    void writeFailed(const std::string& file, int e) {
        complain("cannot write " + quoted(file) + " in " + quoted(dirPath_) + ": " + systemError(e));
        fail(exitcode::WriteFailed);
        // Once the disk is full no other member will fit either.
        if (e == ENOSPC || e == EDQUOT || e == EFBIG) stopped_ = true;
    }

    Members& members_;
    int dirFd_;
    std::string dirPath_;
    bool overwrite_;
    DirectoryNames names_;
    // Left uninitialised: a small member touches only the pages it uses.
    struct Buffer {
        std::unique_ptr<unsigned char[]> bytes{new unsigned char[kBlock]};
        unsigned char* data() { return bytes.get(); }
        static constexpr std::size_t size() { return kBlock; }
    };
    Buffer inBuf_;
    Buffer outBuf_;
    Inflater inflater_;
    int status_ = exitcode::Ok;
    bool stopped_ = false;
};

bool DirectMembers::open(const std::string& host, const std::vector<std::string>& patterns) {
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<Chosen> chosen;
    bool usable = true;
    CentralDirectory directory;
    // What is kept of an entry is copied out of the directory's bytes, which
    // end with this function.
    usable = directory.read(fd, [&](const DirectoryEntry& e) {
        if (!usable || !mayMatchPlainName(e.name, patterns)) return;
        usable = archive::plainMember(e);
        chosen.push_back({e, std::string(e.name), std::string(e.extra), {}});
        chosen.back().entry.name = chosen.back().entry.extra = chosen.back().entry.comment = {};
    }) && usable;
    for (std::size_t i = 0; usable && i < chosen.size(); ++i)
        usable = directory.locate(fd, chosen[i].entry, chosen[i].data);
    if (!usable) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    chosen_ = std::move(chosen);
    return true;
}

// Whether `patterns` select `stored` (or its last name), marking each pattern that does in `used`.
bool selects(const std::vector<std::string>& patterns, const std::string& stored, std::vector<bool>& used) {
    bool selected = patterns.empty();
    const std::string last = targetOf(stored).file;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        if (screenlib::dospath::wildMatch(patterns[p], stored) ||
            (!last.empty() && screenlib::dospath::wildMatch(patterns[p], last))) {
            used[p] = true;
            selected = true;
        }
    }
    return selected;
}

// The members of the archive `dosName`: when every name is plain (`plain`),
// from the directory read directly if the archive allows; else through
// libzip. Null, with the reason told, when the archive cannot be opened.
std::unique_ptr<Members> openMembers(const std::string& dosName, const std::vector<std::string>& patterns,
                                     bool plain) {
    std::string host, problem;
    if (plain && hostPath(dosName, host, problem) && !isDirectory(host)) {
        auto direct = std::make_unique<DirectMembers>();
        if (direct->open(host, patterns)) return direct;
    }
    zip_t* za = openArchive(
        dosName, ZIP_RDONLY,
        [](const std::string& path, zip_error_t* e) { return zip_source_file_create(path.c_str(), 0, -1, e); },
        host);
    if (!za) return nullptr;
    return std::make_unique<LibzipMembers>(za);
}

int run(int argc, char** argv) {
    Options o;
    const Parsed parsed = argc < 2 ? Parsed::Bad : parseArguments(argc, argv, o);
    if (parsed != Parsed::Run) return answerCommandLine(parsed, kUsage);
    if (o.zipfile.empty()) {
        complain("no zip archive named");
        printUsage(kUsage);
        return exitcode::Usage;
    }

    // Member names are matched with either slash as the separator.
    std::vector<std::string> patterns;
    for (std::string m : o.members) {
        for (char& c : m)
            if (c == '\\') c = '/';
        patterns.push_back(m);
    }
    std::vector<bool> used(patterns.size(), false);

    const bool plain = !patterns.empty() && plainAsciiNames(patterns);
    std::unique_ptr<Members> members = openMembers(o.zipfile, patterns, plain);
    if (!members) return exitcode::BadArchive;

    std::string outHost;
    int outFd = -1;
    if (!openOutputDirectory(o, outHost, outFd)) return exitcode::WriteFailed;

    Unpacker unpacker(*members, outFd, outHost, o.overwrite);
    const std::size_t count = members->count();
    for (std::size_t i = 0; i < count && !unpacker.stopped(); ++i) {
        const char* raw = members->rawName(i);  // a member without a name goes on, to be reported
        if (plain && raw && !mayMatchPlainName(raw, patterns)) continue;
        const char* name = members->name(i);
        if (!name) {
            complain("member " + std::to_string(i + 1) + " has no readable name: " + members->nameError());
            unpacker.fail(exitcode::BadArchive);
            continue;
        }
        const std::string stored = name;
        if (selects(patterns, stored, used)) unpacker.unpack(i, stored);
    }
    if (!unpacker.stopped()) {
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            if (!used[p]) {
                complain("no member matches " + quoted(o.members[p]) + " in " + quoted(o.zipfile));
                unpacker.fail(exitcode::Partial);
            }
        }
    }
    ::close(outFd);
    return unpacker.status();
}

}  // namespace

int main(int argc, char** argv) { return dostools::archiverMain("pkunzip", argc, argv, run); }
