// A member's records, places and text, in one reading of the member.
#include "hdrbase/text_index.h"

#include <map>
#include <utility>

#include "hdrbase/record.h"
#include "messages/header_record.h"
#include "messages/message_scan.h"
#include "screenlib/host/line_reader.h"

namespace hdrbase {

namespace {

// The member's lines as the block finder takes them, each one also shown,
// with its place, to the walk over the messages: one reading serves both.
class SharedLines final : public screenlib::LineSource {
public:
    SharedLines(screenlib::LineReader& reader, messages::MessageWalk& walk) : reader_(reader), walk_(walk) {}
    bool atEnd() override { return reader_.atEnd(); }
    std::string_view nextLine() override {
        const std::uint64_t start = reader_.offset();
        const std::string_view line = reader_.nextLine();
        walk_.line(line, start, reader_.offset());
        ++count_;
        return line;
    }
    // Lines read so far.
    std::uint64_t count() const { return count_; }

private:
    screenlib::LineReader& reader_;
    messages::MessageWalk& walk_;
    std::uint64_t count_ = 0;
};

// A record and a message meet by the header's marker line: a header block of
// the finder's layout starts at the marker line of the scan's header. Either
// may come first (a message ends after its block has been read, or a short
// one before it); what waits for the other is kept by that line.
class Pairing {
public:
    Pairing(Database::Import& tx, std::int64_t member, MemberCounts& c) : tx_(tx), member_(member), c_(c) {}

    void message(messages::MessageSpan& span) {
        const auto r = records_.find(span.markerLine);
        if (r != records_.end() && r->second.format == span.format) {
            place(r->second.id, span);
            records_.erase(r);
            return;
        }
        spans_.insert_or_assign(span.markerLine, std::move(span));
    }

    void record(std::uint64_t markerLine, messages::ReaderFormat format, std::int64_t id, std::uint64_t linesRead) {
        const auto s = spans_.find(markerLine);
        if (s != spans_.end() && s->second.format == format) {
            place(id, s->second);
            spans_.erase(s);
        } else {
            records_.insert_or_assign(markerLine, Waiting{format, id});
        }
        // A message whose block would have been read by now has none.
        while (!spans_.empty() && spans_.begin()->first + messages::HeaderBlock{}.size() < linesRead)
            spans_.erase(spans_.begin());
    }

private:
    struct Waiting {
        messages::ReaderFormat format;
        std::int64_t id;
    };

    void place(std::int64_t id, const messages::MessageSpan& span) {
        if (tx_.place(id, member_, span.offset, span.length, pcTextAsItStands(span.lines))) ++c_.placed;
    }

    Database::Import& tx_;
    std::int64_t member_;
    MemberCounts& c_;
    std::map<std::uint64_t, Waiting> records_;
    std::map<std::uint64_t, messages::MessageSpan> spans_;
};

}  // namespace

MemberCounts indexMember(Database::Import& tx, int fd, const archive::MemberEntry& entry, std::int64_t member,
                         std::string_view unique, const std::string& what, std::ostream& err) {
    MemberCounts c;
    archive::MemberText text(fd, entry);
    screenlib::LineReader reader([&text](char* into, std::size_t room) { return text.read(into, room); });
    Pairing pairing(tx, member, c);
    messages::MessageWalk walk([&pairing](messages::MessageSpan& span) { pairing.message(span); },
                               kIndexedTextPerMessage);
    SharedLines lines(reader, walk);
    messages::HeaderBlock block;
    char record[messages::kRecordLength];
    try {
        while (const auto format = messages::nextHeaderBlock(lines, messages::MarkerTest::either(), block)) {
            messages::layRecord(record, unique, block, *format);
            const auto stored = tx.store({record, sizeof record});
            ++(stored.added ? c.added : c.present);
            const std::uint64_t markerLine = lines.count() - block.size();
            pairing.record(markerLine, *format, stored.id, lines.count());
        }
    } catch (const messages::BlockCutShort&) {
        err << "hdrbase: " << what << ": the file ends inside a header block; that block gives no record\n";
        ++c.refused;
    }
    while (!lines.atEnd()) lines.nextLine();
    walk.end();
    tx.setPoints(member, text.points());
    return c;
}

}  // namespace hdrbase
