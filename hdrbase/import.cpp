// Imports: the lines of an import file, or the header blocks of the archive's members.
#include "hdrbase/import.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/zip_reader.h"
#include "hdrbase/record.h"
#include "hdrbase/text_index.h"
#include "messages/header_record.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"

namespace hdrbase {

namespace {

constexpr int kInputFile = 1;

std::string hostReason(const screenlib::HostError& e) { return screenlib::errorMessage(e.number); }

// The conditional yields the counter itself, not a copy, so one increment serves both outcomes. A
// record repeated within one import counts as present the second time, because the look-up runs in
// the same transaction as the inserts.
void count(ImportCounts& c, bool added) { ++(added ? c.added : c.present); }

}  // namespace

std::string hostName(const std::string& dosPath) {
    std::string host;
    try {
        host = screenlib::dospath::translate(dosPath);
    } catch (const screenlib::HostError&) {
        return dosPath;
    }
    // From the root: the current directory may be one that -C chose.
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(host.empty() ? "." : host, ec);
    return ec ? host : absolute.string();
}

ImportCounts importLines(Database& db, screenlib::LineSource& lines, const std::string& source, std::ostream& err) {
    ImportCounts c;
    std::int64_t lineNumber = 0;
    Database::Import tx(db);
    try {
        while (!lines.atEnd()) {
            const std::string_view line = lines.nextLine();
            ++lineNumber;
            if (const auto why = refusal(line)) {
                err << "hdrbase: " << source << " line " << lineNumber << ": not a header record: " << *why << "\n";
                ++c.refused;
                continue;
            }
            if (const auto why = nameRefusal(line)) {
                err << "hdrbase: " << source << " line " << lineNumber << ": refused: " << *why << "\n";
                ++c.refused;
                continue;
            }
            count(c, tx.add(line));
        }
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot read " + source + " at line " + std::to_string(lineNumber + 1),
                      hostReason(e) + "; nothing was imported");
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store the records of " + source,
                      db.reason(e) + " (at line " + std::to_string(lineNumber) + "); nothing was stored");
    }
    // Every line is read; what fails now fails for the import as a whole.
    try {
        tx.commit();
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store the records of " + source, db.reason(e) + "; nothing was stored");
    }
    return c;
}

ImportCounts importFile(const OpenDatabase& db, const std::string& dosPath, std::ostream& err) {
    screenlib::FileTable files;
    try {
        files.open(kInputFile, dosPath, screenlib::FileMode::Input);
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot read the import file " + hostName(dosPath), hostReason(e));
    }
    return importLines(db(), files.lines(kInputFile), screenlib::caretForm(hostName(dosPath)), err);
}

std::string archiveHost(const std::string& dosPath) {
    try {
        return screenlib::dospath::resolve(dosPath);
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot open the archive " + hostName(dosPath), hostReason(e));
    }
}

namespace {

// The archive at the host path, opened through libzip.
std::unique_ptr<archive::ZipReader> openArchive(const std::string& host) {
    try {
        return std::make_unique<archive::ZipReader>(host);
    } catch (const archive::ZipFailure& e) {
        throw Failure("cannot open the archive " + host, e.reason);
    }
}

// Stores the records of a member's header blocks, its name the unique file
// name; a block that the member's end cuts short is refused on `err`.
void importMember(Database::Import& tx, archive::ZipReader& zip, std::size_t index, std::string_view unique,
                  const std::string& what, std::ostream& err, ImportCounts& c) {
    messages::HeaderBlock block;
    char record[messages::kRecordLength];
    try {
        const auto member = zip.lines(index);
        while (const auto format = messages::nextHeaderBlock(*member, messages::MarkerTest::either(), block)) {
            messages::layRecord(record, unique, block, *format);
            count(c, tx.add({record, sizeof record}));
        }
    } catch (const archive::ZipFailure& e) {
        throw Failure("cannot read " + what, e.reason);
    } catch (const messages::BlockCutShort&) {
        err << "hdrbase: " << what << ": the file ends inside a header block; that block gives no record\n";
        ++c.refused;
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store the records of " + what, tx.database().reason(e) + "; nothing was stored");
    }
}

}  // namespace

namespace {

// An archive's file, open for reading its members' data where they lie.
struct ArchiveFile {
    explicit ArchiveFile(const std::string& host) : fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ArchiveFile() {
        if (fd >= 0) ::close(fd);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    int fd;
};

// The archive through libzip, opened when first asked for.
using ZipOpener = std::function<archive::ZipReader&()>;

// The members indexed before, found by their stored names. The directory
// lists them mostly in the order they were indexed (an archiver adds a member
// at the end), so each one is looked for first just after the one found
// before it; only a member out of that order has an index by name built, once.
class KnownMembers {
public:
    explicit KnownMembers(std::vector<IndexedMember> members)
        : members_(std::move(members)), taken_(members_.size(), false) {}

    // The member indexed under `name`, taken (what is left at the end is
    // gone); null when none is, or it was taken already.
    IndexedMember* take(std::string_view name) {
        std::size_t i = next_;
        if (i >= members_.size() || members_[i].entry.name != name) {
            if (left_ == 0) return nullptr;
            if (byName_.empty()) {
                byName_.reserve(members_.size());
                for (std::size_t k = 0; k < members_.size(); ++k) byName_.emplace(members_[k].entry.name, k);
            }
            const auto found = byName_.find(name);
            if (found == byName_.end()) return nullptr;
            i = found->second;
        }
        if (taken_[i]) return nullptr;
        taken_[i] = true;
        --left_;
        next_ = i + 1;
        return &members_[i];
    }

    // Each member not taken, in the order they were indexed.
    template <typename Take>
    void eachLeft(Take take) const {
        for (std::size_t k = 0; k < members_.size(); ++k)
            if (!taken_[k]) take(members_[k]);
    }

private:
    std::vector<IndexedMember> members_;  // by row
    std::vector<bool> taken_;
    std::size_t left_ = members_.size();
    std::size_t next_ = 0;
    std::unordered_map<std::string_view, std::size_t> byName_;
};

// Member `entry` (index `i` of the archive, `describe` its words in a
// message): passed over when it is the one indexed before, else indexed anew,
// its text with it where it can be read here, else its records through libzip.
template <typename Describe>
void importMember(Database::Import& tx, const ZipOpener& zip, std::size_t i, int fd, archive::MemberEntry* entry,
                  KnownMembers& known, std::string_view unique, const Describe& describe, std::ostream& err,
                  ImportCounts& c) {
    const auto throughLibzip = [&] {
        ++c.indexed;
        importMember(tx, zip(), i, unique, describe(), err, c);
    };
    if (!entry || !entry->readable) return throughLibzip();
    if (const IndexedMember* was = known.take(entry->name)) {
        if (was->entry.sameData(*entry)) {
            if (was->entry.headerOffset != entry->headerOffset) tx.moveMember(was->id, entry->headerOffset);
            ++c.passed;
            return;
        }
    }
    if (!archive::locate(fd, *entry)) return throughLibzip();
    ++c.indexed;
    const std::string what = describe();
    try {
        const std::int64_t member = tx.indexMember(*entry);
        const MemberCounts m = indexMember(tx, fd, *entry, member, unique, what, err);
        c.added += m.added;
        c.present += m.present;
        c.refused += m.refused;
    } catch (const archive::MemberTextError& e) {
        throw Failure("cannot read " + what, e.reason + "; nothing was stored");
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store the records of " + what, tx.database().reason(e) + "; nothing was stored");
    }
}

}  // namespace

ImportCounts importArchive(const OpenDatabase& db, const std::string& dosPath, std::ostream& err, bool progress) {
    const std::string host = archiveHost(dosPath);
    // The members and their places, from the directory as pkunzip reads it:
    // the same entries as libzip's, in the same order, without building
    // libzip's view of every member (which costs an import that passes over
    // thousands of them more than the one new member). libzip opens the
    // archive only for a member this reader cannot read, or for an archive
    // of another form, whose text is not indexed.
    const ArchiveFile file(host);
    auto direct = file.fd >= 0 ? archive::readMembers(file.fd) : std::nullopt;
    std::unique_ptr<archive::ZipReader> zip;
    const ZipOpener opened = [&]() -> archive::ZipReader& {
        if (!zip) zip = openArchive(host);
        return *zip;
    };
    if (!direct) {
        opened();
        err << "hdrbase: " << screenlib::caretForm(host) << ": the messages' text is not indexed: its directory is not of the plain form "
            << "(one disk, no ZIP64 record) that hdrbase reads the members' places from\n";
    }
    ImportCounts c;
    c.archive = true;
    const std::vector<archive::MemberName> names = direct ? archive::memberNames(*direct) : zip->memberNames();
    Database& database = db();
    Database::Import tx(database);
    KnownMembers known(tx.members());
    const std::string shownHost = screenlib::caretForm(host);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const archive::MemberName& name = names[i];
        // Made only for a member that is indexed or refused: not for each of
        // the thousands passed over.
        const auto describe = [&] { return "member " + screenlib::caretForm(name.stored) + " of " + shownHost; };
        if (name.directory) continue;
        if (!name.refusal.empty()) {
            err << "hdrbase: " << describe() << ": passed over: " << name.refusal << "\n";
            ++c.refused;
            continue;
        }
        importMember(tx, opened, i, file.fd, direct ? &(*direct)[i] : nullptr, known, name.stored, describe, err, c);
        if (progress)
            err << "\rhdrbase: " << (i + 1) << " of " << names.size() << " archive members, "
                << (c.added + c.present) << " records" << std::flush;
    }
    try {
        known.eachLeft([&](const IndexedMember& member) {
            tx.memberGone(member.id);
            ++c.gone;
        });
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store the records of " + host, database.reason(e) + "; nothing was stored");
    }
    if (progress) err << "\n";
    try {
        tx.commit();
    } catch (const SQLite::Exception& e) {
        throw Failure("cannot store the records of " + host, database.reason(e) + "; nothing was stored");
    }
    return c;
}

}  // namespace hdrbase
