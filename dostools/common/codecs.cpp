// Deflate codecs: ISA-L for inflating and the CRC, libdeflate for deflating whole members.
#include "dostools/common/codecs.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

namespace dostools {

namespace {
constexpr int kDeflateLevel = 6;  // the level of zip's default, at libdeflate's faster pace

// ISA-L takes lengths as 32-bit counts.
std::uint32_t clamp32(std::size_t n) {
    return n > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(n);
}
}  // namespace

std::uint32_t memberCrc(std::uint32_t crc, const void* data, std::size_t size) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

Inflater::Inflater() : state_(std::make_unique<inflate_state>()) { reset(); }
Inflater::~Inflater() = default;

void Inflater::reset() {
    isal_inflate_init(state_.get());
    // A raw stream whose output CRC-32 the decoder keeps as it goes.
    state_->crc_flag = ISAL_GZIP_NO_HDR;
}

void Inflater::input(const void* data, std::size_t size) {
    state_->next_in = static_cast<std::uint8_t*>(const_cast<void*>(data));
    state_->avail_in = clamp32(size);
}

Inflater::Step Inflater::step(void* out, std::size_t capacity, std::size_t& produced) {
    state_->next_out = static_cast<std::uint8_t*>(out);
    state_->avail_out = clamp32(capacity);
    std::uint32_t outBefore = state_->avail_out, inBefore = state_->avail_in;
    int rc = isal_inflate(state_.get());
    produced = outBefore - state_->avail_out;
    if (rc < 0) return Step::Bad;
    if (state_->block_state == ISAL_BLOCK_FINISH) return Step::End;
    if (state_->avail_in == 0 && produced < outBefore) return produced > 0 ? Step::Output : Step::NeedInput;
    // Progress on either side means the next call goes on; none means a stuck stream.
    return produced > 0 || state_->avail_in < inBefore ? Step::Output : Step::Bad;
}

std::uint32_t Inflater::crc() const { return state_->crc; }

namespace {

// One deflate stream of `size` bytes at `data` into `out`; false when memory runs out.
bool deflateStream(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(kDeflateLevel);
    if (!c) return false;
    bool ok = true;
    try {
        out.resize(libdeflate_deflate_compress_bound(c, size));
        out.resize(libdeflate_deflate_compress(c, data, size, out.data(), out.size()));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    libdeflate_free_compressor(c);
    // The bound is never too small, so no result is ever empty.
    return ok && !out.empty();
}

// Turns a complete deflate stream into one that the next stream can follow:
// the last block's "final" bit is cleared, and when the stream does not end on
// a byte boundary an empty stored block brings it there. The blocks are found
// by decoding the stream (zlib stops at each block's end); false when that fails.
bool openEnd(std::vector<unsigned char>& stream) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<unsigned char> sink(64 * 1024);
    std::size_t headerByte = 0;  // where the current block's header, and its final bit, is
    int headerBit = 0;
    int unused = -1;  // the bits after the last block's end in the stream's last byte
    int rc;
    for (;;) {
        z.next_out = sink.data();
        z.avail_out = static_cast<uInt>(sink.size());
        rc = inflate(&z, Z_BLOCK);
        if (rc != Z_OK) break;
        if (!(z.data_type & 128)) continue;
        // At a block's end: the bits not used yet of the last byte read.
        const int left = z.data_type & 7;
        if (z.data_type & 64) {
            unused = left;  // the last block's end; the stream ends next
            continue;
        }
        const std::size_t used = stream.size() - z.avail_in;
        headerByte = left ? used - 1 : used;
        headerBit = left ? 8 - left : 0;
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0 && unused >= 0;
    inflateEnd(&z);
    if (!whole || headerByte >= stream.size()) return false;
    stream[headerByte] = static_cast<unsigned char>(stream[headerByte] & ~(1u << headerBit));
    if (unused == 0) return true;  // the next stream starts on the next byte
    // A stored block's header is three zero bits, then zeros to the byte's end,
    // then its length 0 and that length's complement.
    stream.back() = static_cast<unsigned char>(stream.back() & (0xffu >> unused));
    if (unused < 3) stream.push_back(0);
    for (unsigned char b : {0x00, 0x00, 0xff, 0xff}) stream.push_back(b);
    return true;
}

}  // namespace

bool deflateWhole(const void* data, std::size_t size, std::vector<unsigned char>& out, std::size_t chunk) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t chunks = (size + chunk - 1) / chunk;
    const std::size_t workers = std::min<std::size_t>({chunks, std::max(1u, std::thread::hardware_concurrency()), 8});
    if (workers < 2) return deflateStream(bytes, size, out);

    // Each chunk is a stream of its own, made by one of the workers; all but
    // the last are opened at their end, and the streams in a row are one.
    std::vector<std::vector<unsigned char>> parts(chunks);
    std::vector<char> ok(chunks, 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < chunks;) {
            const std::size_t from = i * chunk, len = std::min(chunk, size - from);
            ok[i] = deflateStream(bytes + from, len, parts[i]) && (i + 1 == chunks || openEnd(parts[i]));
        }
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped for: the ones there are do the rest.
    }
    work();
    for (std::thread& t : threads) t.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return deflateStream(bytes, size, out);
    std::size_t total = 0;
    for (const auto& p : parts) total += p.size();
    try {
        out.clear();
        out.reserve(total);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
        std::vector<unsigned char>().swap(p);
    }
    return true;
}

}  // namespace dostools
