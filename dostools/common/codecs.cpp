// Deflate codecs: ISA-L for inflating and the CRC, libdeflate for deflating whole members.
#include "dostools/common/codecs.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <limits>
#include <new>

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

bool deflateWhole(const void* data, std::size_t size, std::vector<unsigned char>& out) {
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

}  // namespace dostools
