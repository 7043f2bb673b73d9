// The deflate codecs of the archivers: ISA-L's inflate, libdeflate's deflate, the ZIP CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/inflate_step.h"

struct inflate_state;

namespace dostools {

// The CRC-32 of ZIP members over `size` bytes, continued from `crc` (0 to start).
std::uint32_t memberCrc(std::uint32_t crc, const void* data, std::size_t size);

// One raw deflate stream decoded piece by piece: memory stays that of the
// decoder's state (about 50 KB) and the caller's two buffers, whatever the size.
class Inflater {
public:
    using Step = archive::InflateStep;

    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Starts a new stream.
    void reset();
    // The next compressed bytes; they must stay in place until step() asks for more.
    void input(const void* data, std::size_t size);
    // Decodes into `out` (up to `capacity` bytes), setting `produced`.
    Step step(void* out, std::size_t capacity, std::size_t& produced);
    // The CRC-32 of everything decoded since reset().
    std::uint32_t crc() const;

private:
    std::unique_ptr<inflate_state> state_;
};

// Members up to this size are deflated whole in memory by libdeflate, faster
// than zlib at a smaller size; larger ones are streamed through zlib, so that
// memory never grows past about 1.4 times this.
inline constexpr std::uint64_t kWholeDeflateLimit = 128u << 20;

// Such a member is deflated in chunks of this size on up to eight threads at
// once; the chunks' streams, joined, are one deflate stream. A chunk starts
// without the history of the one before, which costs a few hundred bytes each.
inline constexpr std::size_t kDeflateChunk = 8u << 20;

// Deflates `size` bytes at `data` whole (level 6) into `out`, replacing its
// contents. False only when memory runs out. (`chunk` other than the default:
// for tests of the joins.)
bool deflateWhole(const void* data, std::size_t size, std::vector<unsigned char>& out,
                  std::size_t chunk = kDeflateChunk);

}  // namespace dostools
