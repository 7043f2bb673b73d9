// Access points of a deflated member: recorded while inflating, kept as a
// checked blob, and used to read a range of the text from the point before it.
#include "archive/access_points.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "screenlib/host/io.h"
#include "screenlib/host/scratch_file.h"

namespace archive {

namespace {

// Deflate's history: what a block may copy from, so what a point must carry.
constexpr std::size_t kWindow = 32768;

// The blob, little-endian:
//   header  "ACPT", u16 version, u16 flags (0), u64 compressed bytes of the
//           stream, u64 text bytes, u32 count of points
//   table   per point: u64 text offset, u64 input offset, u8 unused bits,
//           u16 window size, u32 deflated window size, u32 CRC-32 of the
//           deflated window
//   u32     CRC-32 of header and table
//   windows each point's window, raw deflate, one after another
constexpr char kMagic[4] = {'A', 'C', 'P', 'T'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 4 + 2 + 2 + 8 + 8 + 4;
constexpr std::size_t kEntrySize = 8 + 8 + 1 + 2 + 4 + 4;

// Level 1: a window of text deflates to about a quarter of its size in about
// 0.4 ms, an eighth of inflating the megabyte between two points (level 6
// would make the blob a fifth smaller for three times that).
constexpr int kWindowLevel = 1;

// How much compressed data a reading asks the source for at once.
constexpr std::size_t kReadPiece = 64 * 1024;

template <typename T>
void put(std::string& to, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) to.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads the little-endian fields of a blob, in order, within its bounds.
class Fields {
public:
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool get(T& value) {
        if (bytes_.size() - at_ < sizeof(T)) return false;
        value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i));
        at_ += sizeof(T);
        return true;
    }
    bool skip(std::size_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }
    std::size_t at() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::uint32_t crcOf(std::string_view bytes) {
    uLong crc = crc32(0, nullptr, 0);
    while (!bytes.empty()) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

struct Entry {
    AccessPoint point;
    std::uint16_t windowSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t packedCrc = 0;
    std::uint64_t packedAt = 0;  // in the blob
};

// The table of a blob, checked whole against its CRC and the member's shape;
// the windows are checked one by one when used. Only the header and the table
// are read.
ReadStatus parse(const PointsSource& blob, const MemberShape& member, std::vector<Entry>& entries) {
    char header[kHeaderSize];
    if (blob.size < kHeaderSize + 4) return ReadStatus::BadPoints;
    if (!blob.read(0, header, kHeaderSize)) return ReadStatus::ReadFailed;
    Fields h({header, kHeaderSize});
    std::uint16_t version = 0, flags = 0;
    std::uint64_t streamIn = 0, streamOut = 0;
    std::uint32_t count = 0;
    if (std::string_view(header, 4) != std::string_view(kMagic, 4) || !h.skip(4) || !h.get(version) ||
        version != kVersion || !h.get(flags) || flags != 0 || !h.get(streamIn) || !h.get(streamOut) || !h.get(count))
        return ReadStatus::BadPoints;
    if (count == 0 || count > (blob.size - kHeaderSize - 4) / kEntrySize) return ReadStatus::BadPoints;
    std::string head(header, kHeaderSize);
    head.resize(kHeaderSize + std::size_t{count} * kEntrySize + 4);
    if (!blob.read(kHeaderSize, head.data() + kHeaderSize, head.size() - kHeaderSize)) return ReadStatus::ReadFailed;
    Fields f(head);
    f.skip(kHeaderSize);
    entries.assign(count, Entry{});
    std::uint64_t packedAt = head.size();
    for (Entry& e : entries) {
        std::uint8_t bits = 0;
        f.get(e.point.textOffset);
        f.get(e.point.inputOffset);
        f.get(bits);
        f.get(e.windowSize);
        f.get(e.packedSize);
        f.get(e.packedCrc);
        e.point.bits = bits;
        e.packedAt = packedAt;
        packedAt += e.packedSize;
    }
    std::uint32_t crc = 0;
    f.get(crc);
    if (crc != crcOf(std::string_view(head).substr(0, head.size() - 4)) || packedAt != blob.size)
        return ReadStatus::BadPoints;

    // What a sound recording makes: points in order inside the stream, each
    // with the whole window there is before it.
    if (streamOut != member.size || streamIn > member.compressedSize || member.method != 8)
        return ReadStatus::BadPoints;
    const Entry* before = nullptr;
    for (const Entry& e : entries) {
        const AccessPoint& p = e.point;
        if (p.textOffset == 0 || p.textOffset >= streamOut || p.inputOffset == 0 || p.inputOffset > streamIn ||
            p.bits > 7 || e.windowSize != std::min<std::uint64_t>(p.textOffset, kWindow))
            return ReadStatus::BadPoints;
        if (before && (p.textOffset <= before->point.textOffset || p.inputOffset < before->point.inputOffset))
            return ReadStatus::BadPoints;
        before = &e;
    }
    return ReadStatus::Ok;
}

// The window of a point, from its checked deflated bytes.
ReadStatus unpackWindow(const PointsSource& blob, const Entry& e, unsigned char* window) {
    std::string packed(e.packedSize, '\0');
    if (!blob.read(e.packedAt, packed.data(), packed.size())) return ReadStatus::ReadFailed;
    if (crcOf(packed) != e.packedCrc) return ReadStatus::BadPoints;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return ReadStatus::ReadFailed;
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = window;
    z.avail_out = e.windowSize;
    const int r = inflate(&z, Z_FINISH);
    const bool whole = r == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0;
    inflateEnd(&z);
    return whole ? ReadStatus::Ok : ReadStatus::BadPoints;
}

// A zlib stream that is ended however its owner leaves.
struct InflateStream {
    z_stream z{};
    bool live = false;
    InflateStream() { live = inflateInit2(&z, -15) == Z_OK; }
    ~InflateStream() {
        if (live) inflateEnd(&z);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

ReadStatus readStored(const CompressedSource& source, const MemberShape& member, std::uint64_t offset,
                      std::size_t length, std::string& out) {
    if (member.compressedSize != member.size) return ReadStatus::BadData;
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = source(offset + done, out.data() + done, length - done);
        if (n < 0) return ReadStatus::ReadFailed;
        if (n == 0) return ReadStatus::BadData;  // cut short
        done += static_cast<std::size_t>(n);
    }
    return ReadStatus::Ok;
}

ReadStatus readDeflated(const CompressedSource& source, const MemberShape& member, const PointsSource& points,
                        std::uint64_t offset, std::size_t length, std::string& out) {
    const Entry* from = nullptr;
    std::vector<Entry> entries;
    if (points.size > 0) {
        if (const ReadStatus status = parse(points, member, entries); status != ReadStatus::Ok) return status;
        // The last point at or before the range.
        auto after = std::upper_bound(entries.begin(), entries.end(), offset,
                                      [](std::uint64_t o, const Entry& e) { return o < e.point.textOffset; });
        if (after != entries.begin()) from = &*(after - 1);
    }
    if (length == 0) return ReadStatus::Ok;

    InflateStream stream;
    if (!stream.live) return ReadStatus::ReadFailed;
    z_stream& z = stream.z;
    std::uint64_t inAt = 0, textAt = 0;
    std::vector<unsigned char> piece(kReadPiece);
    if (from) {
        auto window = std::make_unique<unsigned char[]>(kWindow);
        if (const ReadStatus status = unpackWindow(points, *from, window.get()); status != ReadStatus::Ok)
            return status;
        inAt = from->point.inputOffset;
        textAt = from->point.textOffset;
        if (from->point.bits) {
            // The bits of the last byte used that the next block starts with.
            unsigned char last = 0;
            const ssize_t n = source(inAt - 1, &last, 1);
            if (n < 0) return ReadStatus::ReadFailed;
            if (n == 0) return ReadStatus::BadData;
            const int bits = static_cast<int>(from->point.bits);
            if (inflatePrime(&z, bits, last >> (8 - bits)) != Z_OK) return ReadStatus::BadPoints;
        }
        if (inflateSetDictionary(&z, window.get(), from->windowSize) != Z_OK) return ReadStatus::BadPoints;
    }

    out.resize(length);
    const std::uint64_t end = offset + length;
    std::vector<unsigned char> skipped(offset > textAt ? kReadPiece : 0);
    while (textAt < end) {
        // Up to the range into a scrap buffer, then straight into `out`.
        if (textAt < offset) {
            z.next_out = skipped.data();
            z.avail_out = static_cast<uInt>(std::min<std::uint64_t>(skipped.size(), offset - textAt));
        } else {
            z.next_out = reinterpret_cast<Bytef*>(out.data()) + (textAt - offset);
            z.avail_out = static_cast<uInt>(std::min<std::uint64_t>(end - textAt, 1u << 30));
        }
        const uInt room = z.avail_out;
        const int r = inflate(&z, Z_NO_FLUSH);
        textAt += room - z.avail_out;
        if (r == Z_STREAM_END) {
            if (textAt < end) return ReadStatus::BadData;  // shorter than the directory says
            break;
        }
        if (r != Z_OK && r != Z_BUF_ERROR) return ReadStatus::BadData;
        // More input only once zlib has none and can give nothing more from
        // what it holds (a long match, bits already taken).
        if (z.avail_in == 0 && room == z.avail_out) {
            if (inAt >= member.compressedSize) return ReadStatus::BadData;  // the stream runs past the data
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), member.compressedSize - inAt));
            const ssize_t n = source(inAt, piece.data(), want);
            if (n < 0) return ReadStatus::ReadFailed;
            if (n == 0) return ReadStatus::BadData;
            inAt += static_cast<std::uint64_t>(n);
            z.next_in = piece.data();
            z.avail_in = static_cast<uInt>(n);
        }
    }
    return ReadStatus::Ok;
}

}  // namespace

// ---- the recording ----

struct IndexingInflater::State {
    AccessPointOptions options;
    z_stream inflate{};
    z_stream deflate{};
    bool inflateLive = false, deflateLive = false;
    bool ended = false, bad = false;
    // The input not yet given to zlib (zlib takes at most 4 GiB at a time).
    const unsigned char* pending = nullptr;
    std::size_t pendingSize = 0;
    std::uint64_t lastPoint = 0;  // text offset of the last point, or 0
    std::string table;            // the table's entries
    std::uint32_t count = 0;
    // The deflated windows, one after another: the first `spilled` bytes in
    // the scratch file, the rest in `held`.
    screenlib::host::ScratchFile spill;
    bool spillFailed = false;
    std::uint64_t spilled = 0;
    std::string held;
    std::uint64_t windowsBeforeLast = 0;  // their size before the last point's
    unsigned char window[kWindow];
    std::vector<unsigned char> packed;

    std::uint64_t windowsSize() const { return spilled + held.size(); }
    void record();
    void spillHeld();
};

IndexingInflater::IndexingInflater(AccessPointOptions options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.options = options;
    s.options.spacing = std::max<std::uint64_t>(s.options.spacing, 1);
    s.inflateLive = inflateInit2(&s.inflate, -15) == Z_OK;
    s.deflateLive = deflateInit2(&s.deflate, kWindowLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    s.bad = !s.inflateLive || !s.deflateLive;
    s.packed.resize(deflateBound(&s.deflate, kWindow));
}

IndexingInflater::~IndexingInflater() {
    if (state_->inflateLive) inflateEnd(&state_->inflate);
    if (state_->deflateLive) deflateEnd(&state_->deflate);
}

void IndexingInflater::input(const void* data, std::size_t size) {
    state_->pending = static_cast<const unsigned char*>(data);
    state_->pendingSize = size;
}

// A point here: the text and input so far, the unused bits of the last input
// byte, and the window that zlib keeps of the text, deflated.
void IndexingInflater::State::record() {
    uInt windowSize = 0;
    if (inflateGetDictionary(&inflate, window, &windowSize) != Z_OK) return;
    if (deflateReset(&deflate) != Z_OK) return;
    deflate.next_in = window;
    deflate.avail_in = windowSize;
    deflate.next_out = packed.data();
    deflate.avail_out = static_cast<uInt>(packed.size());
    if (::deflate(&deflate, Z_FINISH) != Z_STREAM_END) return;
    const std::string_view bytes(reinterpret_cast<const char*>(packed.data()), deflate.total_out);
    put<std::uint64_t>(table, inflate.total_out);
    put<std::uint64_t>(table, inflate.total_in);
    put<std::uint8_t>(table, static_cast<std::uint8_t>(inflate.data_type & 7));
    put<std::uint16_t>(table, static_cast<std::uint16_t>(windowSize));
    put<std::uint32_t>(table, static_cast<std::uint32_t>(bytes.size()));
    put<std::uint32_t>(table, crcOf(bytes));
    windowsBeforeLast = windowsSize();
    held.append(bytes);
    ++count;
    lastPoint = inflate.total_out;
    if (held.size() >= options.heldWindows) spillHeld();
}

// The windows held so far written at the end of the scratch file. A file
// that cannot be made or written leaves them (and all later ones) in memory:
// the points are the same, only their memory is not bounded. What a failed
// write put in the file past `spilled` is never read.
void IndexingInflater::State::spillHeld() {
    if (spillFailed) return;
    if (!spill.open() || screenlib::io::writeAllAt(spill.fd(), held, static_cast<off_t>(spilled)) != 0) {
        spillFailed = true;
        return;
    }
    spilled += held.size();
    held.clear();  // its room is kept for the next windows
}

IndexingInflater::Step IndexingInflater::step(void* out, std::size_t capacity, std::size_t& produced) {
    State& s = *state_;
    produced = 0;
    if (s.bad) return Step::Bad;
    if (s.ended) return Step::End;
    z_stream& z = s.inflate;
    z.next_out = static_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, 1u << 30));
    for (;;) {
        if (z.avail_in == 0 && s.pendingSize > 0) {
            z.next_in = const_cast<Bytef*>(s.pending);
            z.avail_in = static_cast<uInt>(std::min<std::size_t>(s.pendingSize, 1u << 30));
            s.pending += z.avail_in;
            s.pendingSize -= z.avail_in;
        }
        const uInt room = z.avail_out, inputLeft = z.avail_in;
        // Z_BLOCK: zlib stops at the end of each block, where a point can be.
        const int r = inflate(&z, Z_BLOCK);
        produced += room - z.avail_out;
        if (r == Z_STREAM_END) {
            s.ended = true;
            return Step::End;
        }
        if (r != Z_OK && r != Z_BUF_ERROR) {
            s.bad = true;
            return Step::Bad;
        }
        // Stopped at the end of a block (then a block was decoded, perhaps an
        // empty one from bits already read, and the next call goes on).
        const bool blockEnd = z.data_type & 128;
        if (blockEnd && !(z.data_type & 64) && z.total_out - s.lastPoint >= s.options.spacing) s.record();
        if (z.avail_out == 0) return Step::Output;
        const bool progress = blockEnd || room != z.avail_out || inputLeft != z.avail_in;
        if (!progress && z.avail_in == 0 && s.pendingSize == 0) return produced ? Step::Output : Step::NeedInput;
    }
}

std::uint64_t IndexingInflater::textSize() const { return state_->inflate.total_out; }
std::uint64_t IndexingInflater::compressedUsed() const { return state_->inflate.total_in; }

std::string IndexingInflater::points() const {
    const Pieces p = pointsInPieces();
    std::string blob;
    blob.reserve(p.size());
    if (p.each([&](std::string_view piece) { blob.append(piece); }) != 0) return {};
    return blob;
}

IndexingInflater::Pieces IndexingInflater::pointsInPieces() const {
    const State& s = *state_;
    // A point at the very end (before an empty last block) would never be
    // read from: left out.
    const bool lastAtEnd = s.count > 0 && s.lastPoint == s.inflate.total_out;
    const std::uint32_t count = s.count - (lastAtEnd ? 1 : 0);
    if (!s.ended || count == 0 || s.inflate.total_out <= s.options.threshold) return {};
    Pieces p;
    std::string& blob = p.head_;
    blob.assign(kMagic, sizeof kMagic);
    put<std::uint16_t>(blob, kVersion);
    put<std::uint16_t>(blob, 0);
    put<std::uint64_t>(blob, s.inflate.total_in);
    put<std::uint64_t>(blob, s.inflate.total_out);
    put<std::uint32_t>(blob, count);
    blob.append(s.table, 0, count * kEntrySize);
    put<std::uint32_t>(blob, crcOf(blob));
    p.windows_ = lastAtEnd ? s.windowsBeforeLast : s.windowsSize();
    p.state_ = &s;
    return p;
}

int IndexingInflater::Pieces::each(const std::function<void(std::string_view)>& to) const {
    if (!head_.empty()) to(head_);
    if (windows_ == 0) return 0;
    const State& s = *state_;
    constexpr std::size_t kPiece = 256 * 1024;
    std::uint64_t at = 0;
    if (s.spilled > 0) {
        std::string piece(kPiece, '\0');
        for (const std::uint64_t end = std::min(windows_, s.spilled); at < end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at));
            const ssize_t n = screenlib::io::readAt(s.spill.fd(), piece.data(), want, static_cast<off_t>(at));
            if (n < 0) return errno;
            if (static_cast<std::size_t>(n) != want) return EIO;
            to(std::string_view(piece.data(), want));
            at += want;
        }
    }
    const std::string_view held = std::string_view(s.held).substr(0, static_cast<std::size_t>(windows_ - at));
    for (std::size_t done = 0; done < held.size(); done += kPiece) to(held.substr(done, kPiece));
    return 0;
}

// ---- the reading ----

CompressedSource fileSource(int fd, std::uint64_t dataStart) {
    return [fd, dataStart](std::uint64_t offset, void* into, std::size_t size) -> ssize_t {
        constexpr auto kMost = static_cast<std::uint64_t>(LLONG_MAX);
        if (dataStart > kMost || offset > kMost - dataStart) {
            errno = EOVERFLOW;
            return -1;
        }
        return screenlib::io::readAt(fd, into, size, static_cast<off_t>(dataStart + offset));
    };
}

const char* describe(ReadStatus status) {
    switch (status) {
        case ReadStatus::Ok: return "read";
        case ReadStatus::OutOfRange: return "the place lies beyond the member's end";
        case ReadStatus::UnknownMethod: return "the member is neither stored nor deflated";
        case ReadStatus::BadPoints: return "the member's access points are damaged";
        case ReadStatus::BadData: return "the member's data are damaged";
        case ReadStatus::ReadFailed: return "the member's data could not be read";
    }
    return "unknown";
}

PointsSource pointsIn(std::string_view blob) {
    return {blob.size(), [blob](std::uint64_t offset, void* into, std::size_t size) {
                if (offset > blob.size() || size > blob.size() - offset) return false;
                std::copy_n(blob.data() + offset, size, static_cast<char*>(into));
                return true;
            }};
}

ReadStatus readRange(const CompressedSource& source, const MemberShape& member, const PointsSource& points,
                     std::uint64_t offset, std::size_t length, std::string& out) {
    out.clear();
    ReadStatus status = ReadStatus::UnknownMethod;
    if (offset > member.size || length > member.size - offset)
        status = ReadStatus::OutOfRange;
    else if (member.method == 0)
        status = points.size == 0 ? readStored(source, member, offset, length, out) : ReadStatus::BadPoints;
    else if (member.method == 8)
        status = readDeflated(source, member, points, offset, length, out);
    if (status != ReadStatus::Ok) out.clear();
    return status;
}

ReadStatus readRange(const CompressedSource& source, const MemberShape& member, std::string_view points,
                     std::uint64_t offset, std::size_t length, std::string& out) {
    return readRange(source, member, pointsIn(points), offset, length, out);
}

std::optional<std::vector<AccessPoint>> pointsTable(std::string_view points, const MemberShape& member) {
    std::vector<AccessPoint> table;
    if (points.empty()) return table;
    std::vector<Entry> entries;
    if (parse(pointsIn(points), member, entries) != ReadStatus::Ok) return std::nullopt;
    for (const Entry& e : entries) table.push_back(e.point);
    return table;
}

}  // namespace archive
