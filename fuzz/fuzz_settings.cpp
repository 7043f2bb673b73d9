// The settings file: any bytes as "postrak.set" are loaded or refused with a
// numbered error, and what loads is saved and loads back the same.
#include <cmath>

#include "finder/settings.h"
#include "fuzz_support.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {

struct Raised {
    int number;
};

// Loads the settings file; false when an error was raised.
bool load(screenlib::Machine& m, messages::Settings& s) {
    try {
        finder::loadSettings(m, s);
        m.closeAll();
        return true;
    } catch (const Raised&) {
        m.closeAll();
        return false;
    }
}

// The numbers of line 2 are kept in single precision and written with seven
// significant digits, so a reloaded value may differ in its last place.
bool nearlySame(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (a == b) return true;
    return std::fabs(a - b) <= 1e-6f * std::max(std::fabs(a), std::fabs(b));
}

// A string the file can hold: items are written in double quotes, with no way
// to write a quote inside one.
bool storable(const std::string& s) { return s.find('"') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::scratchDir();
    fuzzsupport::writeScratchFile(messages::kSettingsFile, {reinterpret_cast<const char*>(data), size});
    screenlib::ScriptedBackend keys;
    screenlib::Machine m{keys};
    m.setErrorHandler([](int n) { throw Raised{n}; });

    messages::Settings first;
    if (!load(m, first)) return 0;
    for (const std::string* s : {&first.ZIPPATH, &first.WORKDIR, &first.PACKERPATH, &first.ZIPNAME, &first.INQFILE,
                                 &first.READERNAME, &first.PACKERNAME, &first.DBNAME, &first.SAVEDFILE,
                                 &first.READERPATH, &first.DBPROGPATH, &first.DBDATAPATH, &first.HEADERNAME})
        if (!storable(*s)) return 0;

    try {
        finder::saveSettings(m, first);
    } catch (const Raised& r) {
        std::fprintf(stderr, "save raised error %d\n", r.number);
        FUZZ_CHECK(!"the settings that loaded could not be saved");
    }
    FUZZ_CHECK(fuzzsupport::readScratchFile(messages::kSettingsFile) == messages::settingsText(first));
    messages::Settings second;
    FUZZ_CHECK(load(m, second));
    FUZZ_CHECK(nearlySame(first.READER, second.READER));
    FUZZ_CHECK(nearlySame(first.INMODE, second.INMODE));
    FUZZ_CHECK(nearlySame(first.OUTMODE, second.OUTMODE));
    // The rest exactly (the numbers of line 2 are set aside: NaN equals nothing).
    for (messages::Settings* s : {&first, &second}) s->READER = s->INMODE = s->OUTMODE = 0;
    FUZZ_CHECK(second == first);
    return 0;
}
