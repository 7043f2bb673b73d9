// Reading an archive with libzip.
#include "archive/zip_reader.h"

#include <sys/stat.h>

#include <unordered_map>

#include "screenlib/host/blanks.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/unique_name.h"

namespace archive {

std::string_view memberFileName(std::string_view stored) {
    const std::size_t slash = stored.find_last_of("/\\");
    return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

namespace {

zip_t* openOrThrow(const std::string& hostPath) {
    int code = 0;
    zip_t* za = zip_open(hostPath.c_str(), ZIP_RDONLY, &code);
    if (za) return za;
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);  // with errno's reason for a system error
    ZipFailure failure{zipErrorText(&ze)};
    zip_error_fini(&ze);
    throw failure;
}

}  // namespace

ZipReader::ZipReader(const std::string& hostPath) : za_(openOrThrow(hostPath), &zip_discard) {
    members_ = static_cast<std::size_t>(zip_get_num_entries(za_.get(), 0));
}

const char* ZipReader::storedName(std::size_t index) const {
    return zip_get_name(za_.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
}

namespace {

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// What the unpacker goes by of a member: its name, the system that made it
// and its attributes there (when known), and whether it is encrypted.
struct MemberFacts {
    std::string stored;
    bool attributesKnown = false;
    std::uint8_t opsys = 0;
    std::uint32_t attributes = 0;
    bool encrypted = false;
};

// The unpacker's view of a stored name: the last name after either slash and
// a drive, and whether it refuses the member (a control character, a ".."
// component, no last name, a link or other special file, encryption).
MemberName memberName(MemberFacts facts) {
    MemberName m;
    m.stored = std::move(facts.stored);
    if (!m.stored.empty() && (m.stored.back() == '/' || m.stored.back() == '\\')) {
        m.directory = true;
        return m;
    }
    // This runs for each of an archive's thousands of members: the names
    // between the slashes are walked where they stand.
    std::string_view last;
    std::size_t parts = 0;
    bool dotDot = false;
    screenlib::dospath::eachName(m.stored, [&](std::string_view part) {
        last = part;
        ++parts;
        dotDot = dotDot || screenlib::withoutTrailingBlanks(part) == "..";
    });
    if (parts == 1 && screenlib::dospath::hasDrive(last)) last.remove_prefix(2);
    const std::string_view name = screenlib::withoutTrailingBlanks(last);
    m.key = lowerAscii(name);

    bool refusedByUnpacker =
        m.stored.empty() || screenlib::holdsControlCharacter(m.stored) || name.empty() || name == "." || dotDot;
    if (facts.attributesKnown) {
        const auto mode = static_cast<mode_t>(facts.attributes >> 16);
        if (facts.opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0 && !S_ISREG(mode)) refusedByUnpacker = true;
        if (facts.opsys == ZIP_OPSYS_DOS && (facts.attributes & 0x10)) refusedByUnpacker = true;
    }
    if (facts.encrypted) refusedByUnpacker = true;
    m.unpacked = !refusedByUnpacker;

    // The unique file name is the stored name itself: a plain name of 12
    // characters at most that the rule of unique file names lets through.
    if (const auto fault = screenlib::storedNameFault(m.stored))
        m.refusal = "its name " + std::string(*fault);
    else if (m.stored.empty() || m.stored.size() > 12)
        m.refusal = "its name is no unique file name of 12 characters at most";
    else if (const auto nameFault = screenlib::uniqueNameFault(m.stored))
        m.refusal = "its name " + std::string(screenlib::describe(*nameFault));
    return m;
}

MemberName memberName(zip_t* za, zip_uint64_t index) {
    MemberFacts facts;
    const char* stored = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    facts.stored = stored ? stored : "";
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) {
        facts.attributesKnown = true;
        facts.opsys = opsys;
        facts.attributes = attributes;
    }
    zip_stat_t st;
    facts.encrypted = zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                      st.encryption_method != ZIP_EM_NONE;
    return memberName(std::move(facts));
}

// The refusals of members that the unpacker leaves under another member of their name.
void markShadowed(std::vector<MemberName>& names) {
    std::unordered_map<std::string_view, std::size_t> delivered;  // key -> the member the unpacker leaves
    delivered.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].unpacked) delivered[names[i].key] = i;
    for (std::size_t i = 0; i < names.size(); ++i) {
        MemberName& m = names[i];
        if (m.directory || !m.refusal.empty()) continue;
        const auto it = delivered.find(m.key);
        if (it != delivered.end() && it->second != i)
            m.refusal =
                "pkunzip unpacks member " + screenlib::caretForm(names[it->second].stored) + " for that name instead";
    }
}

}  // namespace

std::vector<MemberName> ZipReader::memberNames() const {
    std::vector<MemberName> names;
    names.reserve(members_);
    for (std::size_t i = 0; i < members_; ++i) names.push_back(memberName(za_.get(), static_cast<zip_uint64_t>(i)));
    markShadowed(names);
    return names;
}

std::vector<MemberName> memberNames(const std::vector<MemberEntry>& members) {
    std::vector<MemberName> names;
    names.reserve(members.size());
    for (const MemberEntry& e : members) {
        MemberFacts facts;
        // libzip's name ends at a character 0, as a C string does.
        facts.stored = e.name.substr(0, e.name.find('\0'));
        facts.attributesKnown = true;
        facts.opsys = static_cast<std::uint8_t>(e.madeBy >> 8);
        facts.attributes = e.externalAttributes;
        facts.encrypted = (e.flags & 1u) != 0;
        names.push_back(memberName(std::move(facts)));
    }
    markShadowed(names);
    return names;
}

std::unique_ptr<ZipReader::MemberLines> ZipReader::lines(std::size_t index) {
    return std::make_unique<MemberLines>(za_.get(), index);
}

namespace {

zip_file_t* openMember(zip_t* za, std::size_t index) {
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
    if (!f) throw ZipFailure{zip_strerror(za)};
    return f;
}

}  // namespace

ZipReader::MemberLines::MemberLines(zip_t* za, std::size_t index)
    : file_(openMember(za, index), &zip_fclose), text_([f = file_.get()](char* into, std::size_t room) {
          const zip_int64_t n = zip_fread(f, into, room);
          if (n < 0) throw ZipFailure{zip_file_strerror(f)};
          return static_cast<std::size_t>(n);
      }) {}

}  // namespace archive
