// An archive read with libzip: opening it and saying why it failed, its
// members, a member's lines, and the file name that a member's stored name gives.
#pragma once

#include <zip.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/member_text.h"
#include "archive/zip_error.h"
#include "screenlib/host/line_reader.h"
#include "screenlib/host/time_zone.h"

namespace archive {

// Why an archive could not be opened or a member read: libzip's text.
struct ZipFailure {
    std::string reason;
};

// The name by which an unpack selects a member: the last part of its stored
// name, either slash a separator (empty for a directory's entry).
std::string_view memberFileName(std::string_view stored);

// A member as an unpack by its unique file name sees it. The unpacker selects
// every member whose last name is the name asked for, case aside, and unpacks
// them in the directory's order, each over the one before (the unzip batch
// overwrites): the one it delivers is the last of them that it unpacks at all.
struct MemberName {
    std::string stored;      // the name's bytes as stored
    bool directory = false;  // a directory entry: nothing to import, nothing unpacked
    std::string refusal;     // why it gives no unique file name, or empty
    std::string key;         // its last name as names compare (case and trailing blanks aside)
    bool unpacked = false;   // the unpacker writes it when its name is asked for
};

// A ZIP archive open for reading. libzip converts the date of every entry as
// it opens an archive: the local time zone is read once while it is open.
class ZipReader {
public:
    // Opens the archive at the host path; throws ZipFailure with libzip's reason.
    explicit ZipReader(const std::string& hostPath);
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::size_t members() const { return members_; }
    // The stored name of member `index`, its bytes as written; null when libzip has none.
    const char* storedName(std::size_t index) const;
    // The names of every member, in the directory's order; for each member
    // whose name can be a unique file name but is not what the unpacker
    // delivers for it, why it is passed over. The unique file name of a
    // member without a refusal is its stored name itself.
    std::vector<MemberName> memberNames() const;

    // Member `index` as lines, inflated block by block as they are read; a
    // failure to open or read it throws ZipFailure with libzip's reason.
    class MemberLines;
    std::unique_ptr<MemberLines> lines(std::size_t index);

private:
    screenlib::host::TimeZoneReadOnce zone_;
    std::unique_ptr<zip_t, decltype(&zip_discard)> za_;
    std::size_t members_ = 0;
};

// The same names as ZipReader::memberNames gives, from the members as the
// direct reader of the directory gives them (readMembers), without libzip.
std::vector<MemberName> memberNames(const std::vector<MemberEntry>& members);

class ZipReader::MemberLines final : public screenlib::LineSource {
public:
    MemberLines(zip_t* za, std::size_t index);
    bool atEnd() override { return text_.atEnd(); }
    std::string_view nextLine() override { return text_.nextLine(); }

private:
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file_;
    screenlib::LineReader text_;
};

}  // namespace archive
