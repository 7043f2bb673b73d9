// Shared by the hdrbase tests: a work area with settings, hdrbase run in
// process, and header records made by the converter's own extraction.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converter/harvst.h"
#include "hdrbase/commands.h"
#include "hdrbase/fields.h"
#include "support/finder_area.h"
#include "support/saved_messages.h"

namespace hdrtest {

namespace fsys = std::filesystem;

using testsupport::bwMessage;
using testsupport::dosText;
using testsupport::join;
using testsupport::kArea;
using testsupport::olxMessage;

// What one run of hdrbase gave.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A 164-character record with the given entries (by field name), each padded
// with blanks to its width; the others blank.
inline std::string recordWith(const std::map<std::string, std::string>& entries) {
    std::string r(164, ' ');
    for (const auto& [name, bytes] : entries) {
        const hdrbase::Field* f = hdrbase::findField(name);
        EXPECT_NE(f, nullptr) << name;
        EXPECT_LE(bytes.size(), f->entry.width) << name;
        if (f) r.replace(f->entry.column - 1, std::min<std::size_t>(bytes.size(), f->entry.width), bytes);
    }
    return r;
}

class HdrbaseTest : public testsupport::FinderArea {
protected:
    // hdrbase with these arguments, in the current directory (the scratch area).
    Outcome hdrbase(std::vector<std::string> args, int width = 0) {
        args.insert(args.begin(), "hdrbase");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        Outcome r;
        r.status = hdrbase::run(static_cast<int>(argv.size()), argv.data(), out, err, width);
        r.out = out.str();
        r.err = err.str();
        testsupport::dumpRun(args, r.status, r.out, r.err);
        return r;
    }

    // The import file that the converter's extraction writes for `content`
    // filed as `name`, with the layout `reader` chooses.
    std::string harvstRecords(const std::string& name, const std::string& content, int reader) {
        screenlib::ScriptedBackend k;
        screenlib::Machine mm{k};
        converter::Harvst h{mm};
        messages::Settings layout = settings;
        layout.READER = static_cast<float>(reader);
        h.skipStartup(layout, name);
        testsupport::writeFile(scratch / "work" / name, content);
        k.type("k").type("k");  // after the end texts and at the closing screen
        EXPECT_TRUE(testsupport::runsToEnd([&] { h.runFrom(converter::Step::Extraction); }));
        return testsupport::readFile(scratch / "dbdata" / "A4-in.txt");
    }

    fsys::path importPath() const { return scratch / "dbdata" / "A4-in.txt"; }
    fsys::path databasePath() const { return scratch / "dbdata" / "MSGHEAD.db"; }
    fsys::path inquiryPath() const { return scratch / "dbdata" / "INQUIRY.TXT"; }
};

// The records of an import file, without their line ends.
inline std::vector<std::string> recordsOf(const std::string& importFile) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < importFile.size();) {
        const std::size_t end = importFile.find("\r\n", at);
        out.push_back(importFile.substr(at, end - at));
        at = end == std::string::npos ? importFile.size() : end + 2;
    }
    return out;
}

}  // namespace hdrtest
