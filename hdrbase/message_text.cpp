// A record's message from the archive: the member by its name, the message by its number.
#include "hdrbase/message_text.h"

#include "archive/zip_reader.h"
#include "hdrbase/database.h"
#include "hdrbase/import.h"
#include "hdrbase/record.h"
#include "messages/message_scan.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"

namespace hdrbase {

namespace {

// Reads one record's message out of the archive named by the settings. The record's file name
// picks the member, and the message scan then runs over that member's lines, handing the message
// to Collect. Each call resolves the path and opens the archive anew, and an archive that cannot
// be resolved or read ends in a Failure that names it.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds a to z alone, so bytes of accented letters must be equal as they stand.
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

class Collect final : public messages::MessageSink {
public:
    std::vector<std::string> lines;
    bool cut = false;
    void start() override {}
    void line(const std::string& text) override { add(text); }
    void end(const std::string& text) override { add(text); }

private:
    void add(const std::string& text) {
        // The sum counts the text alone, and a line that lands exactly on the limit is kept: after
        // 16,777,200 bytes a line of 16 still fits, while one of 17 sets cut.
        if (bytes_ + text.size() > ArchiveMessageText::kMaxMessageBytes) {
            cut = true;
            return;
        }
        bytes_ += text.size();
        lines.push_back(text);
    }
    std::size_t bytes_ = 0;
};

}  // namespace

std::vector<std::string> ArchiveMessageText::lines(std::string_view record) {
    const std::string name(entryWord(record, kFile));
    const std::string dosPath = s_.ZIPPATH + s_.ZIPNAME;
    std::string host;
    try {
        host = screenlib::dospath::resolve(dosPath);
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot open the archive " + hostName(dosPath), screenlib::errorMessage(e.number));
    }
    try {
        archive::ZipReader zip(host);
        // The member that the unzip batch delivers for the name.
        std::optional<std::size_t> member;
        const auto names = zip.memberNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const archive::MemberName& n = names[i];
            // Entries passed over still count in i, because the index goes to zip.lines as the
            // member's place among all names.
            if (n.directory || !n.refusal.empty() || !n.unpacked) continue;
            // No break here, so a later match replaces an earlier one: with matches at 2 and 5,
            // member ends as 5.
            if (sameName(screenlib::withoutTrailingBlanks(archive::memberFileName(n.stored)), name)) member = i;
        }
        if (!member) throw Failure("cannot read " + name, "the archive " + host + " holds no such file");
        auto in = zip.lines(*member);
        Collect out;
        const auto found = messages::findMessage(*in, messages::wantedNumber(entryBytes(record, kNumber)), out);
        if (found != messages::ScanResult::Found)
            throw Failure("cannot read message " + std::string(entryBytes(record, kNumber)) + " of " + name,
                          "the file in the archive holds no message of that number");
        // Pushed directly instead of through Collect, whose limit could refuse the note.
        if (out.cut) out.lines.push_back("(the rest of this message, past its first 16 MiB, is left out)");
        // A member of a local object is not moved implicitly, so without std::move the lines would
        // be copied.
        return std::move(out.lines);
    } catch (const archive::ZipFailure& f) {
        throw Failure("cannot read the archive " + host, f.reason);
    }
}

}  // namespace hdrbase
