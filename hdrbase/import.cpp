// Imports: the lines of an import file, or the header blocks of the archive's members.
#include "hdrbase/import.h"

#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "converter/header_record.h"
#include "hdrbase/record.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/line_reader.h"
#include "screenlib/host/time_zone.h"
#include "screenlib/host/unique_name.h"

namespace hdrbase {

namespace {

constexpr int kInputFile = 1;

std::string hostReason(const screenlib::HostError& e) { return screenlib::errorMessage(e.number); }

void count(ImportCounts& c, bool added) { ++(added ? c.added : c.present); }

// File 1 of a file table, read as the file layer reads text: a failure is thrown.
class FileSource final : public finder::LineSource {
public:
    explicit FileSource(screenlib::FileTable& files) : files_(files) {}
    bool atEnd() override { return files_.eof(kInputFile); }
    void nextLine(std::string& line) override { line.assign(files_.readLineView(kInputFile)); }

private:
    screenlib::FileTable& files_;
};

using OpenMember = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

OpenMember openMember(zip_t* za, zip_uint64_t index, const std::string& what) {
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) throw Failure("cannot read " + what, zip_strerror(za));
    return OpenMember(f, &zip_fclose);
}

// A member as an unpack by its unique file name sees it. The unpacker selects
// every member whose last name is the name asked for, case aside, and unpacks
// them in the directory's order, each over the one before (the unzip batch
// overwrites): the one it delivers is the last of them that it unpacks at all.
struct MemberName {
    std::string stored;     // the name's bytes as stored
    bool directory = false;  // a directory entry: nothing to import, nothing unpacked
    std::string refusal;    // why it gives no unique file name, or empty
    std::string key;        // its last name as names compare (case and trailing blanks aside)
    bool unpacked = false;  // the unpacker writes it when its name is asked for
};

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The unpacker's view of a stored name: the last name after either slash and
// a drive, and whether it refuses the member (a control character, a ".."
// part, no last name, a link or other special file, encryption).
MemberName memberName(zip_t* za, zip_uint64_t index) {
    MemberName m;
    const char* stored = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    m.stored = stored ? stored : "";
    if (!m.stored.empty() && (m.stored.back() == '/' || m.stored.back() == '\\')) {
        m.directory = true;
        return m;
    }
    const auto parts = screenlib::dospath::namesOf(m.stored);
    std::string_view last = parts.back();
    if (parts.size() == 1 && screenlib::dospath::hasDrive(last)) last.remove_prefix(2);
    std::string name(last);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    m.key = lowerAscii(name);

    bool refusedByUnpacker = m.stored.empty() || screenlib::holdsControlCharacter(m.stored) || name.empty() ||
                             name == ".";
    for (std::string_view part : parts) {
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (part == "..") refusedByUnpacker = true;
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) {
        const auto mode = static_cast<mode_t>(attributes >> 16);
        if (opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0 && !S_ISREG(mode)) refusedByUnpacker = true;
        if (opsys == ZIP_OPSYS_DOS && (attributes & 0x10)) refusedByUnpacker = true;
    }
    zip_stat_t st;
    if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        st.encryption_method != ZIP_EM_NONE)
        refusedByUnpacker = true;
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

// The names of every member, and for each member whose name can be a unique
// file name but is not what the unpacker delivers for it, why it is passed over.
std::vector<MemberName> memberNames(zip_t* za, zip_int64_t members) {
    std::vector<MemberName> names;
    names.reserve(static_cast<std::size_t>(members));
    std::unordered_map<std::string, std::size_t> delivered;  // key -> the member the unpacker leaves
    for (zip_int64_t i = 0; i < members; ++i) {
        names.push_back(memberName(za, static_cast<zip_uint64_t>(i)));
        if (names.back().unpacked) delivered[names.back().key] = names.size() - 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        MemberName& m = names[i];
        if (m.directory || !m.refusal.empty()) continue;
        const auto it = delivered.find(m.key);
        if (it != delivered.end() && it->second != i)
            m.refusal =
                "pkunzip unpacks member " + screenlib::caretForm(names[it->second].stored) + " for that name instead";
    }
    return names;
}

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

ImportCounts importLines(Database& db, finder::LineSource& lines, const std::string& source, std::ostream& err) {
    ImportCounts c;
    std::int64_t lineNumber = 0;
    Database::Import tx(db);
    try {
        std::string line;
        while (!lines.atEnd()) {
            lines.nextLine(line);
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
    FileSource lines(files);
    return importLines(db(), lines, screenlib::caretForm(hostName(dosPath)), err);
}

ImportCounts importArchive(const OpenDatabase& db, const std::string& dosPath, std::ostream& err, bool progress) {
    std::string host;
    try {
        host = screenlib::dospath::resolve(dosPath);
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot open the archive " + hostName(dosPath), hostReason(e));
    }
    int code = 0;
    const screenlib::host::TimeZoneReadOnce zone;  // libzip converts every entry's date
    zip_t* opened = zip_open(host.c_str(), ZIP_RDONLY, &code);
    if (!opened) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw Failure("cannot open the archive " + host, why);
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> za(opened, &zip_discard);

    ImportCounts c;
    const zip_int64_t members = zip_get_num_entries(za.get(), 0);
    const std::vector<MemberName> names = memberNames(za.get(), members);
    Database& database = db();
    Database::Import tx(database);
    for (zip_int64_t i = 0; i < members; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const MemberName& name = names[index];
        const std::string what = "member " + screenlib::caretForm(name.stored) + " of " + screenlib::caretForm(host);
        if (name.directory) continue;
        if (!name.refusal.empty()) {
            err << "hdrbase: " << what << ": passed over: " << name.refusal << "\n";
            ++c.refused;
            continue;
        }
        const std::string& unique = name.stored;
        // Inflated block by block as its lines are read.
        const OpenMember member = openMember(za.get(), index, what);
        screenlib::LineReader text([f = member.get(), &what](char* into, std::size_t room) {
            const zip_int64_t n = zip_fread(f, into, room);
            if (n < 0) throw Failure("cannot read " + what, zip_file_strerror(f));
            return static_cast<std::size_t>(n);
        });
        converter::HeaderBlock block;
        char record[converter::kRecordLength];
        try {
            while (const auto format = converter::nextHeaderBlock(text, converter::MarkerTest::either(), block)) {
                converter::layRecord(record, unique, block, *format);
                count(c, tx.add({record, sizeof record}));
            }
        } catch (const screenlib::HostError& e) {
            if (e.number != screenlib::err::InputPastEnd) throw Failure("cannot read " + what, hostReason(e));
            err << "hdrbase: " << what << ": the file ends inside a header block; that block gives no record\n";
            ++c.refused;
        } catch (const SQLite::Exception& e) {
            throw Failure("cannot store the records of " + what, database.reason(e) + "; nothing was stored");
        }
        if (progress)
            err << "\rhdrbase: " << (i + 1) << " of " << members << " archive members, "
                << (c.added + c.present) << " records" << std::flush;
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
