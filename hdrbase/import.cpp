// Imports: the lines of an import file, or the header blocks of the archive's members.
#include "hdrbase/import.h"

#include <zip.h>

#include <filesystem>
#include <memory>

#include "converter/header_record.h"
#include "hdrbase/record.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/line_reader.h"
#include "screenlib/host/time_zone.h"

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

// The unique file name of a member: its stored name without directories, as
// an unpack selects it; none when that cannot be one (empty, over 12 characters).
std::optional<std::string> uniqueName(std::string_view stored) {
    const std::size_t slash = stored.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? stored : stored.substr(slash + 1);
    if (base.empty() || base.size() > 12) return std::nullopt;
    return std::string(base);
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
    return importLines(db(), lines, hostName(dosPath), err);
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
    Database& database = db();
    Database::Import tx(database);
    for (zip_int64_t i = 0; i < members; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* stored = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        const std::string name = stored ? stored : "";
        const std::string what = "member " + name + " of " + host;
        if (!name.empty() && name.back() == '/') continue;  // a directory
        const auto unique = uniqueName(name);
        if (!unique) {
            err << "hdrbase: " << what << ": passed over: its name is no unique file name of 12 characters at most\n";
            ++c.refused;
            continue;
        }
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
                converter::layRecord(record, *unique, block, *format);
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
