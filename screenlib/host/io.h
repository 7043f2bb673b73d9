// Writing all of a byte string to a descriptor.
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

}  // namespace screenlib::io
