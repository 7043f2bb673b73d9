// Random access into a deflated ZIP member: access points recorded while the
// member is inflated once from its start, and the reading of any range of its
// text from the nearest point before it.
//
// A deflate stream can only be decoded from its start, because every block may
// copy from the 32 KiB of text before it. At a block boundary the decoder's
// whole state is the bit position in the compressed bytes and those 32 KiB of
// text; an inflate given both (zlib's inflatePrime and inflateSetDictionary)
// goes on from there as if it had come the whole way. So the one pass that
// hands out a member's text (the indexing of its messages) keeps such a point
// about every kAccessPointSpacing bytes of text, and a later reading of a range
// starts at the last point before the range: it inflates at most about one
// spacing (and the rest of one block) that it does not hand out.
//
// The points of a member are one byte string (a database column): a versioned
// header and table, checked by CRC-32, then each point's window deflated with
// its own CRC-32. Only the table and the one window used are checked and
// inflated for a reading. A blob that is damaged, cut short, of another
// version, or made for a member of other sizes is refused, never used.
//
// Members whose text is at most kAccessPointThreshold (4 MiB) get no points:
// inflating one from its start costs under 10 ms, so that windows would not
// pay for their room in the database. Stored members need none: their text is
// their data, read where it stands.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/inflate_step.h"

namespace archive {

// About how many bytes of text lie between two points (the first point is at
// least this far into the text). A point is only ever at a block boundary, so
// the distance is this plus the rest of the block it falls in.
inline constexpr std::uint64_t kAccessPointSpacing = 1u << 20;

// A member of at most this much text gets no points (an empty blob).
inline constexpr std::uint64_t kAccessPointThreshold = 4u << 20;

// The deflated windows held in memory while a member is inflated, at most
// about this much (and one window more): the rest wait in a scratch file of
// their own (screenlib/host/scratch_file.h), so that the points of a very
// large member (some 9 MB for a GB of text) do not stay in memory until its
// end. Where no scratch file can be made or written, they stay in memory.
inline constexpr std::size_t kHeldWindows = 1u << 20;

struct AccessPointOptions {
    std::uint64_t spacing = kAccessPointSpacing;  // at least 1
    std::uint64_t threshold = kAccessPointThreshold;
    std::size_t heldWindows = kHeldWindows;
};

// One member's raw deflate stream inflated from its start, its text handed out
// piece by piece as by any inflater, while the access points are recorded in
// the same pass. Memory: zlib's inflate and deflate states (about 300 KB), the
// table of the points so far (27 bytes a point; a 1 GB member of text has
// about a thousand) and at most about options.heldWindows of their windows
// (about 10 KB a point for text).
class IndexingInflater {
    struct State;

public:
    using Step = archive::InflateStep;

    explicit IndexingInflater(AccessPointOptions options = {});
    ~IndexingInflater();
    IndexingInflater(const IndexingInflater&) = delete;
    IndexingInflater& operator=(const IndexingInflater&) = delete;

    // The next compressed bytes; they must stay in place until step() asks for more.
    void input(const void* data, std::size_t size);
    // Inflates into `out` (up to `capacity` bytes, at least 1), setting `produced`.
    Step step(void* out, std::size_t capacity, std::size_t& produced);

    // Text handed out and compressed bytes used so far.
    std::uint64_t textSize() const;
    std::uint64_t compressedUsed() const;

    // After End: the member's points as the blob to keep with it; empty when
    // the member's text is at most the threshold (or no block boundary lies
    // far enough in), and then a reading inflates from the start. Before End,
    // or after Bad, there are no points to keep: empty too; and empty when
    // windows in the scratch file cannot be read back.
    std::string points() const;
    // The same blob handed out in pieces: its header and table, then the
    // points' windows (most of it) from where they are held, the scratch file
    // and memory, without a copy of them all. Valid while this inflater is.
    class Pieces {
    public:
        Pieces() = default;
        std::uint64_t size() const { return head_.size() + windows_; }
        // Gives `to` the blob's bytes in order, a piece at a time (at most
        // 256 KiB each). Returns 0, or the errno of a reading of the scratch
        // file that failed (EIO when it ended short).
        int each(const std::function<void(std::string_view)>& to) const;

    private:
        friend class IndexingInflater;
        std::string head_;
        std::uint64_t windows_ = 0;
        const State* state_ = nullptr;
    };
    Pieces pointsInPieces() const;

private:
    std::unique_ptr<State> state_;
};

// Where a member's compressed bytes come from: reads up to `size` bytes at
// `offset` from the start of the member's data into `into`. Returns how many
// were read (fewer only at the end of what there is), or -1 when the reading
// failed (errno set).
using CompressedSource = std::function<ssize_t(std::uint64_t offset, void* into, std::size_t size)>;

// The member's data at `dataStart` of the open archive `fd` (after the local
// header), read with pread: the descriptor must stay open while it is used.
CompressedSource fileSource(int fd, std::uint64_t dataStart);

// What the archive's directory says of a member.
struct MemberShape {
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;  // of its text
};

enum class ReadStatus {
    Ok,
    OutOfRange,     // the range does not lie within the member's text
    UnknownMethod,  // the member is neither stored nor deflated
    BadPoints,      // the points are damaged, of another version or of another member
    BadData,        // the member's data are damaged or cut short
    ReadFailed,     // a source failed (errno as it left it)
};

// A short English phrase for a status, for messages.
const char* describe(ReadStatus status);

// A blob read in parts where it is kept (SQLite's incremental blob reading,
// sqlite3_blob_read), so that a reading takes only the header, the table and
// one window of it: for a 1 GiB member of text about 35 KB of its 9 MB.
struct PointsSource {
    std::uint64_t size = 0;  // of the whole blob; 0: no points
    // Reads exactly `size` bytes at `offset` of the blob; false when it cannot.
    std::function<bool(std::uint64_t offset, void* into, std::size_t size)> read;
};

// A blob held in memory; it must outlive the source.
PointsSource pointsIn(std::string_view blob);

// Reads `length` bytes of the member's text from `offset` into `out`
// (replacing its contents). `points` is the blob that an IndexingInflater made
// of this member, or empty (then a deflated member is inflated from its start;
// a stored one must have none). On any status but Ok, `out` is empty.
// A range that ends before the member does is not held to the member's CRC:
// the caller, who knows the member's CRC-32 and place in the archive, sees to
// it that the member is the one the points were made of.
ReadStatus readRange(const CompressedSource& source, const MemberShape& member, const PointsSource& points,
                     std::uint64_t offset, std::size_t length, std::string& out);
ReadStatus readRange(const CompressedSource& source, const MemberShape& member, std::string_view points,
                     std::uint64_t offset, std::size_t length, std::string& out);

// The table of a blob, for diagnostics and tests: where each point is. Empty
// when the blob is (no points); nullopt when it is refused.
struct AccessPoint {
    std::uint64_t textOffset = 0;   // text before the point
    std::uint64_t inputOffset = 0;  // compressed bytes wholly or partly used before it
    unsigned bits = 0;              // of the last of those, the bits not used (0-7)
};
std::optional<std::vector<AccessPoint>> pointsTable(std::string_view points, const MemberShape& member);

}  // namespace archive
