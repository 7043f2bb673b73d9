// Reading and writing whole runs of bytes on a descriptor.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace screenlib::io {

// Writes all of `bytes` to `fd`, again after an interruption or a short
// write. Returns 0, or the errno of the write that failed (EIO for one that
// wrote nothing); what to make of it is the caller's. Calls only write(2), so
// a signal handler may use it.
inline int writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return 0;
}

// Writes all of `bytes` at `offset` of `fd` (pwrite), again after an
// interruption or a short write. Returns 0, or the errno of the write that
// failed (EIO for one that wrote nothing).
inline int writeAllAt(int fd, std::string_view bytes, off_t offset) noexcept {
    while (!bytes.empty()) {
        const ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(w));
        offset += static_cast<off_t>(w);
    }
    return 0;
}

// Reads up to `size` bytes at `offset` of `fd`, again after an interruption
// or a short read, until `size` bytes or the end of the file. Returns the
// bytes read, or -1 with errno set.
inline ssize_t readAt(int fd, void* into, std::size_t size, off_t offset) noexcept {
    auto* p = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace screenlib::io
