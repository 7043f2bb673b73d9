// The access points of a deflated member against a plain inflate of the same
// bytes: member data (the input's own bytes, or the input deflated in the ways
// the archivers and zlib's flushes make streams, joined chunks with their empty
// stored blocks among them), points recorded in the one pass, ranges read from
// them, and blobs damaged or made up. Every reading gives the same bytes as the
// full inflate, or a clean refusal.
//
// The input: 16 bytes of settings, then the payload.
//   [0]     how the member is made (below)      [1-2]  the spacing of points
//   [3]     the deflater's flush interval       [4-5]  the place of damage in the blob
//   [6]     the byte it is XORed with           [7]    the kind of damage (low 2 bits),
//                                                      the windows held before the scratch file (the rest)
//   [8-15]  four places (offset, length), each a byte scaled to the text
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/access_points.h"
#include "dostools/common/codecs.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t kSettings = 16;
constexpr std::size_t kMaxText = 1u << 20;  // random data that inflates to more is passed over

// The payload deflated by zlib, with flushes every `interval` bytes of the kind
// the settings name (empty stored blocks, empty fixed blocks, block ends).
std::string zlibMade(std::string_view payload, unsigned how, unsigned interval) {
    static const int levels[] = {0, 1, 6, 9};
    static const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE};
    static const int flushes[] = {Z_NO_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH, Z_BLOCK};
    z_stream z{};
    if (deflateInit2(&z, levels[how & 3], Z_DEFLATED, -15, 8, strategies[(how >> 2) & 3]) != Z_OK) return {};
    const int flush = flushes[((how >> 4) & 7) % 5];
    std::string out;
    std::vector<unsigned char> buf(1 << 16);
    std::size_t at = 0;
    const std::size_t step = interval ? interval : payload.size() + 1;
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        const std::size_t n = std::min(step, payload.size() - at);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data() + at));
        z.avail_in = static_cast<uInt>(n);
        at += n;
        const int mode = at == payload.size() ? Z_FINISH : flush;
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            r = deflate(&z, mode);
            out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0 || (mode == Z_FINISH && r != Z_STREAM_END && r >= 0));
        if (r < 0 && r != Z_BUF_ERROR) break;
    }
    deflateEnd(&z);
    return out;
}

struct Inflated {
    bool ended = false;
    std::string text;
};

// The reference: zlib inflating the data at one go.
Inflated plainInflate(std::string_view data) {
    Inflated result;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return result;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::vector<unsigned char> buf(1 << 16);
    int r = Z_OK;
    while (r == Z_OK && result.text.size() <= kMaxText) {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        r = inflate(&z, Z_NO_FLUSH);
        result.text.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    }
    result.ended = r == Z_STREAM_END;
    inflateEnd(&z);
    return result;
}

archive::CompressedSource memorySource(std::string_view data) {
    return [data](std::uint64_t offset, void* into, std::size_t size) -> ssize_t {
        if (offset >= data.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, data.size() - offset);
        std::memcpy(into, data.data() + offset, n);
        return static_cast<ssize_t>(n);
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < kSettings) return 0;
    const std::uint8_t* s = bytes;
    const std::string_view payload(reinterpret_cast<const char*>(bytes + kSettings), size - kSettings);
    const unsigned how = s[0];
    const std::uint64_t spacing = 1 + ((s[1] | s[2] << 8) % 4096);

    // The member: stored, the payload as deflate data, deflated by zlib, or
    // joined from chunks as pkzip makes it.
    std::string data;
    bool stored = false;
    switch (how >> 6) {
        case 0:
            stored = true;
            data = payload;
            break;
        case 1: data = payload; break;
        case 2: data = zlibMade(payload, how, s[3] * 16u); break;
        default: {
            std::vector<unsigned char> out;
            if (!dostools::deflateWhole(payload.data(), payload.size(), out, 64 + s[3] * 8u)) return 0;
            data.assign(out.begin(), out.end());
        }
    }

    std::string text, points;
    if (stored) {
        text = data;
    } else {
        const Inflated reference = plainInflate(data);
        if (reference.text.size() > kMaxText) return 0;
        // The one pass, fed in pieces into a small buffer: the same text, and
        // an end exactly where zlib ends.
        // Held windows: from none (each one to the scratch file) to all.
        const std::size_t heldWindows = (s[7] >> 2) == 63 ? SIZE_MAX : static_cast<std::size_t>(s[7] >> 2) * 512;
        archive::IndexingInflater inflater({spacing, 0, heldWindows});
        std::string passed;
        char buf[700];
        const std::size_t piece = 1 + s[3];
        archive::IndexingInflater::Step step = archive::IndexingInflater::Step::NeedInput;
        for (std::size_t at = 0; at < data.size() && step == archive::IndexingInflater::Step::NeedInput; at += piece) {
            inflater.input(data.data() + at, std::min(piece, data.size() - at));
            do {
                std::size_t produced = 0;
                step = inflater.step(buf, sizeof buf, produced);
                passed.append(buf, produced);
                FUZZ_CHECK(passed.size() <= reference.text.size());
            } while (step == archive::IndexingInflater::Step::Output);
        }
        const bool ended = step == archive::IndexingInflater::Step::End;
        FUZZ_CHECK(ended == reference.ended);
        FUZZ_CHECK(reference.text.compare(0, passed.size(), passed) == 0);
        if (!ended) {
            FUZZ_CHECK(inflater.points().empty());
            return 0;
        }
        FUZZ_CHECK(passed == reference.text);
        text = reference.text;
        points = inflater.points();
    }
    const archive::MemberShape shape{static_cast<std::uint16_t>(stored ? 0 : 8), data.size(), text.size()};
    const auto source = memorySource(data);
    const auto table = archive::pointsTable(points, shape);
    FUZZ_CHECK(table.has_value());

    std::vector<std::pair<std::uint64_t, std::size_t>> places;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t offset = text.size() * s[8 + 2 * i] / 255;
        places.push_back({offset, (text.size() - offset) * s[9 + 2 * i] / 255});
    }
    for (const auto& p : *table)
        places.push_back({p.textOffset - 1, std::min<std::uint64_t>(2, text.size() - p.textOffset + 1)});

    std::string out;
    for (const auto& [offset, length] : places) {
        FUZZ_CHECK(archive::readRange(source, shape, points, offset, length, out) == archive::ReadStatus::Ok);
        FUZZ_CHECK(out == std::string_view(text).substr(offset, length));
        if (!stored) {
            FUZZ_CHECK(archive::readRange(source, shape, "", offset, length, out) == archive::ReadStatus::Ok);
            FUZZ_CHECK(out == std::string_view(text).substr(offset, length));
        }
    }
    FUZZ_CHECK(archive::readRange(source, shape, points, text.size(), 1, out) == archive::ReadStatus::OutOfRange);

    // The blob damaged: a byte changed or the blob cut short is always refused
    // (by the table's CRC, or by the window's when a reading uses it). A blob
    // of the payload's own bytes is refused, or read to the right length; what
    // a made-up blob that passes every check yields cannot be held to the text.
    if (points.empty() && (s[7] & 3) != 3) return 0;
    const std::size_t at = points.empty() ? 0 : (s[4] | s[5] << 8) % points.size();
    std::string damaged = points;
    switch (s[7] & 3) {
        case 0: return 0;
        case 1: damaged[at] = static_cast<char>(damaged[at] ^ (s[6] | 1)); break;
        case 2: damaged.resize(at); break;
        case 3: damaged.assign(payload); break;
    }
    if (damaged.empty()) {  // cut to nothing: no points, which is sound (read from the start)
        for (const auto& [offset, length] : places) {
            FUZZ_CHECK(archive::readRange(source, shape, damaged, offset, length, out) == archive::ReadStatus::Ok);
            FUZZ_CHECK(out == std::string_view(text).substr(offset, length));
        }
        return 0;
    }
    const bool tableTaken = archive::pointsTable(damaged, shape).has_value();
    if ((s[7] & 3) == 3) {
        for (const auto& [offset, length] : places) {
            const auto status = archive::readRange(source, shape, damaged, offset, length, out);
            FUZZ_CHECK(status == archive::ReadStatus::Ok || status == archive::ReadStatus::BadPoints ||
                       status == archive::ReadStatus::BadData);
            FUZZ_CHECK(status == archive::ReadStatus::Ok ? out.size() == length : out.empty());
            if (status == archive::ReadStatus::Ok && damaged == points)
                FUZZ_CHECK(out == std::string_view(text).substr(offset, length));
            if (!tableTaken) FUZZ_CHECK(status == archive::ReadStatus::BadPoints);
        }
        return 0;
    }
    if (!tableTaken) return 0;
    // Only a window changed: the reading from its point refuses it.
    FUZZ_CHECK((s[7] & 3) == 1);
    bool refused = false;
    for (const auto& p : *table)
        refused = refused ||
                  archive::readRange(source, shape, damaged, p.textOffset, 1, out) == archive::ReadStatus::BadPoints;
    FUZZ_CHECK(refused);
    return 0;
}
