// A member's records, places and text, in one reading of the member.
#include "hdrbase/text_index.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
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

// What the reading of a member hands to the storing, in the order it found
// them: a header block's record, or a message with its text for the index.
struct Found {
    enum class Kind { Record, Message } kind;
    messages::ReaderFormat format;
    std::uint64_t markerLine = 0;
    std::uint64_t linesRead = 0;  // Record: lines read when its block was found
    HeldText record;              // Record: its 164 characters
    std::uint64_t offset = 0, length = 0;  // Message: its place
    HeldText text;                         // Message: its text in UTF-8
};

// The reading thread's findings, in batches, to the storing thread; bounded
// by the bytes waiting, so that memory stays flat whatever the member.
class Handover {
public:
    static constexpr std::size_t kBatchBytes = 64u << 10;
    static constexpr std::size_t kWaitingBytes = 2u << 20;

    // The reading side: false once the storing side has given up.
    bool put(Found&& f) {
        batchBytes_ += f.text.view().size() + f.record.view().size() + 64;
        batch_.push_back(std::move(f));
        return batchBytes_ < kBatchBytes || flush();
    }
    bool flush() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || waitingBytes_ < kWaitingBytes || queue_.empty(); });
        if (stopped_) return false;
        waitingBytes_ += batchBytes_;
        queue_.push_back({std::move(batch_), batchBytes_});
        batch_.clear();
        batchBytes_ = 0;
        ready_.notify_one();
        return true;
    }
    // The reading has ended, with `failure` when it failed.
    void finish(std::exception_ptr failure) {
        flush();
        std::lock_guard lock(mutex_);
        failure_ = failure;
        ended_ = true;
        ready_.notify_one();
    }

    // The storing side: the next batch, or false when the reading has ended and all is taken.
    bool take(std::vector<Found>& into) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return ended_ || !queue_.empty(); });
        if (queue_.empty()) return false;
        into = std::move(queue_.front().first);
        waitingBytes_ -= queue_.front().second;
        queue_.pop_front();
        room_.notify_one();
        return true;
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        room_.notify_one();
    }
    std::exception_ptr failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    std::vector<Found> batch_;  // the reading side's own
    std::size_t batchBytes_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::pair<std::vector<Found>, std::size_t>> queue_;
    std::size_t waitingBytes_ = 0;
    bool ended_ = false, stopped_ = false;
    std::exception_ptr failure_;
};

// A record and a message meet by the header's marker line: a header block of
// the finder's layout starts at the marker line of the scan's header. Either
// may come first (a message ends after its block has been read, or a short
// one before it); what waits for the other is kept by that line.
class Pairing {
public:
    Pairing(Database::Import& tx, std::int64_t member, MemberCounts& c) : tx_(tx), member_(member), c_(c) {}

    void message(Found& m) {
        const auto r = records_.find(m.markerLine);
        if (r != records_.end() && r->second.format == m.format) {
            place(r->second.id, m);
            records_.erase(r);
            return;
        }
        spans_.insert_or_assign(m.markerLine, std::move(m));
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

    void place(std::int64_t id, Found& m) {
        if (tx_.place(id, member_, m.offset, m.length, std::move(m.text))) ++c_.placed;
    }

    Database::Import& tx_;
    std::int64_t member_;
    MemberCounts& c_;
    std::map<std::uint64_t, Waiting> records_;
    std::map<std::uint64_t, Found> spans_;
};

// The reading thread: the member read once, its records and messages handed over.
void readMember(archive::MemberText& text, std::string_view unique, Handover& out, bool& cutShort) {
    TextBlocks blocks;
    screenlib::LineReader reader([&text](char* into, std::size_t room) { return text.read(into, room); });
    bool going = true;
    messages::MessageWalk walk(
        [&](messages::MessageSpan& span) {
            if (!going) return;
            Found f{Found::Kind::Message, span.format, span.markerLine, 0, {}, span.offset, span.length,
                    blocks.addPcText(span.lines)};
            going = out.put(std::move(f));
        },
        kIndexedTextPerMessage);
    SharedLines lines(reader, walk);
    messages::HeaderBlock block;
    char record[messages::kRecordLength];
    try {
        while (going) {
            const auto format = messages::nextHeaderBlock(lines, messages::MarkerTest::either(), block);
            if (!format) break;
            messages::layRecord(record, unique, block, *format);
            Found f{Found::Kind::Record, *format, lines.count() - block.size(), lines.count(),
                    blocks.add(std::string_view(record, sizeof record)), 0, 0, {}};
            going = out.put(std::move(f));
        }
    } catch (const messages::BlockCutShort&) {
        cutShort = true;
    }
    while (going && !lines.atEnd()) lines.nextLine();
    if (going) walk.end();
}

}  // namespace

MemberCounts indexMember(Database::Import& tx, int fd, const archive::MemberEntry& entry, std::int64_t member,
                         std::string_view unique, const std::string& what, std::ostream& err) {
    MemberCounts c;
    archive::MemberText text(fd, entry);
    Handover handover;
    bool cutShort = false;
    // The member is read and its lines walked on a thread of their own while
    // this one stores what they give: the two halves take about as long.
    std::thread reading([&] {
        std::exception_ptr failure;
        try {
            readMember(text, unique, handover, cutShort);
        } catch (...) {
            failure = std::current_exception();
        }
        handover.finish(failure);
    });
    struct Join {
        std::thread& t;
        Handover& h;
        ~Join() {
            h.stop();
            if (t.joinable()) t.join();
        }
    } join{reading, handover};
    Pairing pairing(tx, member, c);
    std::vector<Found> batch;
    while (handover.take(batch)) {
        for (Found& f : batch) {
            if (f.kind == Found::Kind::Message) {
                pairing.message(f);
                continue;
            }
            const auto stored = tx.store(f.record.view());
            ++(stored.added ? c.added : c.present);
            pairing.record(f.markerLine, f.format, stored.id, f.linesRead);
        }
    }
    reading.join();
    if (const auto failure = handover.failure()) std::rethrow_exception(failure);
    if (cutShort) {
        err << "hdrbase: " << what << ": the file ends inside a header block; that block gives no record\n";
        ++c.refused;
    }
    tx.setPoints(member, text.pointsInPieces());
    return c;
}

}  // namespace hdrbase
