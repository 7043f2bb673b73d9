// The packer's libzip sources: an archive rebuilt beside itself or elsewhere, and input files.
#include "dostools/common/archive_sources.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "dostools/common/codecs.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "screenlib/host/file_lock.h"
#include "screenlib/host/io.h"

namespace dostools {

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::size_t kWritebackStretch = 32u << 20;
constexpr std::size_t kReadBlock = 256 * 1024;
// libzip reads and writes a directory entry by entry, in pieces of a few
// dozen bytes: pieces smaller than this are gathered into blocks of its size.
constexpr std::size_t kGather = 256 * 1024;

std::string baseNameOf(const std::string& hostPath) {
    auto slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

zip_int64_t fail(zip_error_t& error, int zipCode, int errnum) {
    zip_error_set(&error, zipCode, errnum);
    return -1;
}

// False with errno set when the write failed.
bool writeAt(int fd, const void* data, zip_uint64_t len, zip_uint64_t offset) {
    const int e = screenlib::io::writeAllAt(fd, {static_cast<const char*>(data), static_cast<std::size_t>(len)},
                                            static_cast<off_t>(offset));
    if (e) errno = e;
    return e == 0;
}

// Copies `len` bytes at offset `from` of `in` to the same offset of `out`:
// inside the kernel where it can (copy_file_range, which also shares blocks
// on file systems that can), else through a buffer. Each stretch copied is
// sent on its way to the disk at once, so that the fsync before the rename
// waits for little more than the last one. False with errno set.
bool copyRange(int in, int out, zip_uint64_t from, zip_uint64_t len) {
    auto inOff = static_cast<off_t>(from), outOff = static_cast<off_t>(from);
    off_t flushedTo = outOff;
    auto startWriteback = [&] {
        if (outOff - flushedTo < static_cast<off_t>(kWritebackStretch)) return;
        ::sync_file_range(out, flushedTo, outOff - flushedTo, SYNC_FILE_RANGE_WRITE);  // a hint only
        flushedTo = outOff;
    };
    while (len > 0) {
        ssize_t n = ::copy_file_range(in, &inOff, out, &outOff, std::min<zip_uint64_t>(len, kWritebackStretch), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) break;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;  // the file ended before the range did
            return false;
        }
        len -= static_cast<zip_uint64_t>(n);
        startWriteback();
    }
    std::vector<char> buf(len ? kCopyBlock : 0);
    while (len > 0) {
        ssize_t n = ::pread(in, buf.data(), std::min<zip_uint64_t>(len, buf.size()), inOff);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        if (!writeAt(out, buf.data(), static_cast<zip_uint64_t>(n), static_cast<zip_uint64_t>(outOff))) return false;
        inOff += n;
        outOff += n;
        len -= static_cast<zip_uint64_t>(n);
        startWriteback();
    }
    return true;
}

// Answers ZIP_SOURCE_STAT with the size and time of a host file.
zip_int64_t statAnswer(const struct stat& host, void* data, zip_uint64_t len, zip_error_t& error) {
    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error);
    if (!st) return -1;
    zip_stat_init(st);
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    st->size = static_cast<zip_uint64_t>(host.st_size);
    st->mtime = host.st_mtime;
    return sizeof(zip_stat_t);
}

// Answers ZIP_SOURCE_SEEK and ZIP_SOURCE_SEEK_WRITE on data of `size` bytes.
zip_int64_t seekTo(zip_uint64_t& pos, zip_uint64_t size, void* data, zip_uint64_t len, zip_error_t& error) {
    zip_int64_t to = zip_source_seek_compute_offset(pos, size, data, len, &error);
    if (to < 0) return -1;
    pos = static_cast<zip_uint64_t>(to);
    return 0;
}

// ---- the archive ----

struct ArchiveState {
    std::string archivePath;
    std::string archiveName;
    std::string archiveDir;
    std::string buildDir;
    int archiveDirFd = -1;
    int buildDirFd = -1;
    screenlib::host::FileLock lock;  // held from before the old archive is read to after the rename
    std::string tag;                 // of this archive's temporary files
    int readFd = -1;  // the old archive; -1 when there is none
    struct stat readStat {};
    zip_uint64_t readPos = 0;
    TempFile out;
    zip_uint64_t writePos = 0;
    zip_uint64_t writeEnd = 0;
    zip_error_t error;
    std::vector<char> ahead;  // the old archive's bytes from aheadAt on, read in one block
    zip_uint64_t aheadAt = 0;
    std::vector<char> pending;  // bytes for the new archive at pendingAt, not yet written
    zip_uint64_t pendingAt = 0;

    ArchiveState() { zip_error_init(&error); }
    ~ArchiveState() {
        out.discard();
        if (readFd >= 0) ::close(readFd);
        if (buildDirFd >= 0 && buildDirFd != archiveDirFd) ::close(buildDirFd);
        if (archiveDirFd >= 0) ::close(archiveDirFd);
        zip_error_fini(&error);
    }

    // Reads at readPos, small reads out of a block read ahead; -1 on error.
    zip_int64_t read(void* data, zip_uint64_t len) {
        if (len >= kGather) return screenlib::io::readAt(readFd, data, len, static_cast<off_t>(readPos));
        if (readPos < aheadAt || readPos + len > aheadAt + ahead.size()) {
            ahead.resize(kGather);
            zip_int64_t n = screenlib::io::readAt(readFd, ahead.data(), kGather, static_cast<off_t>(readPos));
            if (n < 0) {
                ahead.clear();
                return -1;
            }
            ahead.resize(static_cast<std::size_t>(n));
            aheadAt = readPos;
        }
        const zip_uint64_t from = readPos - aheadAt;
        const zip_uint64_t n = std::min<zip_uint64_t>(len, ahead.size() - from);
        std::copy_n(ahead.data() + from, n, static_cast<char*>(data));
        return static_cast<zip_int64_t>(n);
    }

    // Writes at writePos, small writes gathered; false with errno set.
    bool write(const void* data, zip_uint64_t len) {
        if (!pending.empty() && pendingAt + pending.size() != writePos && !flushWrites()) return false;
        if (len >= kGather) return flushWrites() && writeAt(out.fd(), data, len, writePos);
        if (pending.empty()) pendingAt = writePos;
        pending.insert(pending.end(), static_cast<const char*>(data), static_cast<const char*>(data) + len);
        return pending.size() < kGather || flushWrites();
    }

    bool flushWrites() {
        if (pending.empty()) return true;
        bool ok = writeAt(out.fd(), pending.data(), pending.size(), pendingAt);
        pending.clear();
        return ok;
    }

    mode_t newMode() const {
        if (readFd >= 0) return readStat.st_mode & 07777;
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }

    // Copies the finished build file into a new temporary file beside the
    // archive, so that the final step is a rename within one file system.
    bool copyBeside(TempFile& beside) {
        int in = ::openat(buildDirFd, out.name().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (in < 0) return false;
        struct stat st;
        bool ok = ::fstat(in, &st) == 0 && beside.create(archiveDirFd, archiveDir, 0600, tag) &&
                  copyRange(in, beside.fd(), 0, static_cast<zip_uint64_t>(st.st_size));
        int saved = errno;
        ::close(in);
        if (ok) ok = ::fchmod(beside.fd(), newMode()) == 0 && beside.close(true);
        else errno = saved;
        return ok;
    }

    // Starts the new archive with the first `front` bytes of the old one,
    // which libzip keeps unchanged: shared blocks where the file system can
    // (FICLONE), else a copy inside the kernel. The new file is still a
    // temporary one, renamed over the old archive only once complete.
    bool beginWithFront(zip_uint64_t front) {
        if (readFd < 0 || front > static_cast<zip_uint64_t>(readStat.st_size)) {
            errno = EINVAL;
            return false;
        }
        if (!out.create(buildDirFd, buildDir, 0600, tag)) return false;
        bool ok = (::ioctl(out.fd(), FICLONE, readFd) == 0 && ::ftruncate(out.fd(), static_cast<off_t>(front)) == 0) ||
                  (::ftruncate(out.fd(), 0) == 0 && copyRange(readFd, out.fd(), 0, front));
        if (!ok) {
            int saved = errno;
            out.discard();
            errno = saved;
            return false;
        }
        writePos = writeEnd = front;
        return true;
    }

    zip_int64_t commit() {
        if (!flushWrites() || ::fchmod(out.fd(), newMode()) != 0 || !out.close(true))
            return fail(error, ZIP_ER_WRITE, errno);
        if (!out.commit(archiveDirFd, archiveName)) {
            if (errno != EXDEV) return fail(error, ZIP_ER_RENAME, errno);
            TempFile beside;
            if (!copyBeside(beside)) return fail(error, ZIP_ER_WRITE, errno);
            if (!beside.commit(archiveDirFd, archiveName)) return fail(error, ZIP_ER_RENAME, errno);
            out.discard();
        }
        // From here on reading the source gives the new archive.
        ahead.clear();
        if (readFd >= 0) ::close(readFd);
        readFd = ::openat(archiveDirFd, archiveName.c_str(), O_RDONLY | O_CLOEXEC);
        if (readFd >= 0) ::fstat(readFd, &readStat);
        return 0;
    }
};

zip_int64_t archiveCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<ArchiveState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY) |
               ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_BEGIN_WRITE_CLONING);
    case ZIP_SOURCE_ACCEPT_EMPTY:
        return 0;  // an empty file is no archive
    case ZIP_SOURCE_STAT:
        if (s->readFd < 0) return fail(s->error, ZIP_ER_READ, ENOENT);  // libzip's sign of a new archive
        return statAnswer(s->readStat, data, len, s->error);
    case ZIP_SOURCE_OPEN:
        if (s->readFd < 0) return fail(s->error, ZIP_ER_READ, ENOENT);
        s->readPos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_int64_t n = s->read(data, len);
        if (n < 0) return fail(s->error, ZIP_ER_READ, errno);
        s->readPos += static_cast<zip_uint64_t>(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_SEEK:
        return seekTo(s->readPos, static_cast<zip_uint64_t>(s->readStat.st_size), data, len, s->error);
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s->readPos);
    case ZIP_SOURCE_BEGIN_WRITE:
        if (!s->out.create(s->buildDirFd, s->buildDir, 0600, s->tag)) return fail(s->error, ZIP_ER_TMPOPEN, errno);
        s->writePos = s->writeEnd = 0;
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE_CLONING:
        // On failure libzip writes the whole archive after all.
        if (!s->beginWithFront(len)) return fail(s->error, ZIP_ER_WRITE, errno);
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!s->write(data, len)) return fail(s->error, ZIP_ER_WRITE, errno);
        s->writePos += len;
        s->writeEnd = std::max(s->writeEnd, s->writePos);
        return static_cast<zip_int64_t>(len);
    case ZIP_SOURCE_SEEK_WRITE:
        return seekTo(s->writePos, s->writeEnd, data, len, s->error);
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(s->writePos);
    case ZIP_SOURCE_COMMIT_WRITE:
        return s->commit();
    case ZIP_SOURCE_ROLLBACK_WRITE:
        s->pending.clear();
        s->out.discard();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive that would be left empty is kept as it was.
        return fail(s->error, ZIP_ER_REMOVE, EPERM);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    default:
        return fail(s->error, ZIP_ER_OPNOTSUPP, 0);
    }
}

// A name for the temporary files of the archive `name` in the directory
// `dirFd`, the same in every process: 16 hex digits of a hash (FNV-1a) of the
// directory's device and inode and the name, so that one directory may hold the
// files of archives of one name from several directories (-b).
std::string archiveTag(int dirFd, const std::string& name) {
    struct stat st {};
    ::fstat(dirFd, &st);
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(data)[i];
            h *= 0x100000001b3ull;
        }
    };
    const auto dev = static_cast<std::uint64_t>(st.st_dev), ino = static_cast<std::uint64_t>(st.st_ino);
    mix(&dev, sizeof dev);
    mix(&ino, sizeof ino);
    mix(name.data(), name.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

int openDirectory(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// ---- an input file ----

struct InputState {
    std::string path;
    InputEvents events;
    struct stat st {};
    int fd = -1;
    std::vector<char> buf;
    std::size_t bufPos = 0;
    std::size_t bufLen = 0;
    // Deflated whole at the open: the deflate data that reads then give.
    bool whole = false;
    std::vector<unsigned char> deflated;
    std::size_t deflatedPos = 0;
    zip_uint64_t size = 0;  // of the file as read
    std::uint32_t crc = 0;
    bool done = false;  // deflated, with size and CRC known
    zip_error_t error;

    InputState() { zip_error_init(&error); }
    ~InputState() {
        if (fd >= 0) ::close(fd);
        zip_error_fini(&error);
    }

    zip_int64_t failed(int zipCode, int errnum) {
        if (events.failed) events.failed(errnum);
        return fail(error, zipCode, errnum);
    }

    // Reads the open file to its end and deflates it; -1 with the error set.
    zip_int64_t deflateAll() {
        std::vector<unsigned char> data;
        try {
            data.resize(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1);
        } catch (const std::bad_alloc&) {
            return fail(error, ZIP_ER_MEMORY, 0);
        }
        std::size_t have = 0;
        for (;;) {
            if (have == data.size()) data.resize(data.size() * 2);  // the file grew since it was looked at
            ssize_t n = ::read(fd, data.data() + have, data.size() - have);
            if (n < 0) {
                if (errno == EINTR) continue;
                return failed(ZIP_ER_READ, errno);
            }
            if (n == 0) break;
            have += static_cast<std::size_t>(n);
        }
        size = have;
        crc = memberCrc(0, data.data(), have);
        if (!deflateWhole(data.data(), have, deflated)) return fail(error, ZIP_ER_MEMORY, 0);
        deflatedPos = 0;
        done = true;
        return 0;
    }
};

zip_int64_t inputCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<InputState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS) |
               ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES);
    case ZIP_SOURCE_STAT: {
        zip_int64_t r = statAnswer(s->st, data, len, s->error);
        if (r < 0 || !s->whole) return r;
        // Deflate data already: libzip copies it as it is.
        auto* st = static_cast<zip_stat_t*>(data);
        st->valid |= ZIP_STAT_COMP_METHOD;
        st->comp_method = ZIP_CM_DEFLATE;
        if (s->done) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->size = s->size;
            st->crc = s->crc;
            st->comp_size = s->deflated.size();
        }
        return r;
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &s->error);
        if (!a) return -1;
        a->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        a->host_system = ZIP_OPSYS_UNIX;
        // Unix mode in the high half, the DOS read-only bit in the low byte.
        a->external_file_attributes =
            (static_cast<zip_uint32_t>(s->st.st_mode & 0xffff) << 16) | ((s->st.st_mode & S_IWUSR) ? 0u : 1u);
        return 0;
    }
    case ZIP_SOURCE_OPEN:
        if (s->fd >= 0) ::close(s->fd);
        s->fd = ::open(s->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (s->fd < 0) return s->failed(ZIP_ER_OPEN, errno);
        if (s->events.opened) s->events.opened();
        if (s->whole) return s->deflateAll();
        s->buf.resize(kReadBlock);
        s->bufPos = s->bufLen = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        if (s->whole) {
            std::size_t take = std::min<zip_uint64_t>(len, s->deflated.size() - s->deflatedPos);
            std::copy_n(s->deflated.data() + s->deflatedPos, take, static_cast<unsigned char*>(data));
            s->deflatedPos += take;
            return static_cast<zip_int64_t>(take);
        }
        auto* out = static_cast<char*>(data);
        zip_uint64_t done = 0;
        while (done < len) {
            if (s->bufPos == s->bufLen) {
                ssize_t n = ::read(s->fd, s->buf.data(), s->buf.size());
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return s->failed(ZIP_ER_READ, errno);
                }
                if (n == 0) break;
                s->bufPos = 0;
                s->bufLen = static_cast<std::size_t>(n);
            }
            std::size_t take = std::min<zip_uint64_t>(len - done, s->bufLen - s->bufPos);
            std::copy_n(s->buf.data() + s->bufPos, take, out + done);
            s->bufPos += take;
            done += take;
        }
        return static_cast<zip_int64_t>(done);
    }
    case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0) ::close(s->fd);
        s->fd = -1;
        std::vector<unsigned char>().swap(s->deflated);  // one member's data in memory at a time
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    default:
        return fail(s->error, ZIP_ER_OPNOTSUPP, 0);
    }
}

}  // namespace

zip_source_t* archiveSource(const std::string& archivePath, const std::string& buildDir,
                            const std::function<void()>& onLongWait, zip_error_t* error) {
    auto* s = new ArchiveState;
    s->archivePath = archivePath;
    s->archiveName = baseNameOf(archivePath);
    s->archiveDir = directoryOf(archivePath);
    s->buildDir = buildDir;
    s->archiveDirFd = openDirectory(s->archiveDir);
    if (s->archiveDirFd < 0) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        delete s;
        return nullptr;
    }
    s->buildDirFd = buildDir == s->archiveDir ? s->archiveDirFd : openDirectory(buildDir);
    if (s->buildDirFd < 0) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        delete s;
        return nullptr;
    }
    // One update of an archive at a time, from the reading of the old archive
    // to the rename of the new one: otherwise two updates would each build on
    // the same old archive and the second rename would drop the first's
    // members. The lock is the archive's own (its directory's while there is
    // none), so that no lock file lies beside it, where the compression
    // batch's listing of the archive's directory would show it and wildcards
    // would match it; since the rename puts a new file under the name, the
    // lock is looked at again after each wait (FileLock::waitForReplaced). A
    // killed update leaves nothing locked. Readers need no lock: the rename
    // gives them the old archive or the new one, whole.
    if (!s->lock.waitForReplaced(s->archiveDirFd, s->archiveName, onLongWait)) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        delete s;
        return nullptr;
    }
    // Holding the lock, every temporary file of this archive is a leftover.
    s->tag = archiveTag(s->archiveDirFd, s->archiveName);
    removeLeftovers(s->archiveDirFd, s->tag);
    if (s->buildDirFd != s->archiveDirFd) removeLeftovers(s->buildDirFd, s->tag);
    if (s->lock.onFile()) s->readFd = ::fcntl(s->lock.fd(), F_DUPFD_CLOEXEC, 0);
    if (s->lock.onFile() && s->readFd < 0) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        delete s;
        return nullptr;
    }
    if (s->readFd >= 0) {
        if (::fstat(s->readFd, &s->readStat) != 0 || !S_ISREG(s->readStat.st_mode)) {
            zip_error_set(error, ZIP_ER_OPEN, S_ISDIR(s->readStat.st_mode) ? EISDIR : EINVAL);
            delete s;
            return nullptr;
        }
    }
    zip_source_t* src = zip_source_function_create(archiveCallback, s, error);
    if (!src) delete s;
    return src;
}

zip_source_t* inputFileSource(const std::string& hostPath, InputEvents events, zip_error_t* error) {
    auto* s = new InputState;
    s->path = hostPath;
    s->events = std::move(events);
    if (::lstat(hostPath.c_str(), &s->st) != 0) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        delete s;
        return nullptr;
    }
    s->whole = s->st.st_size > 0 && static_cast<std::uint64_t>(s->st.st_size) <= kWholeDeflateLimit;
    zip_source_t* src = zip_source_function_create(inputCallback, s, error);
    if (!src) delete s;
    return src;
}

}  // namespace dostools
