// The settings record as both programs load and save it on the machine; the
// record and its file format are the model's (messages/settings.h).
#pragma once

#include "messages/settings.h"

namespace screenlib {
class Machine;
}

namespace finder {

using messages::defaultOutputPath;
using messages::exampleSettingsPath;
using messages::InputMode;
using messages::installedDocumentPath;
using messages::kSettingsFile;
using messages::kSettingsFileNumber;
using messages::OutputMode;
using messages::refusedItemLine;
using messages::Settings;

// Opens "postrak.set" as file 1 and reads its three lines into `s`; failures
// are raised through the machine's error handler. A string item that holds a
// control character is refused with error 5 once all items are read, and `s`
// keeps it, so that the report can name the item. The file is left open: the
// caller's next step closes all files.
void loadSettings(screenlib::Machine& m, Settings& s);

// Writes all twenty fields to "postrak.set" as file 1 and closes it. The new
// content is written beside the old file and renamed over it, so a save that
// fails part-way leaves the previous file whole.
void saveSettings(screenlib::Machine& m, const Settings& s);

// The reports of a settings file that cannot be loaded when a program starts,
// in the PC's own light grey on black; any key ends the run. The finder's,
// made before the load, for a file that is missing or cannot be read:
[[noreturn]] void reportUnreadableSettings(screenlib::Machine& m);
// The converter's, as the error handler of its first load: the error, the
// current directory, the refused item, and for a missing file how to make one.
[[noreturn]] void reportSettingsLoadError(screenlib::Machine& m, const Settings& s, int number);

}  // namespace finder
