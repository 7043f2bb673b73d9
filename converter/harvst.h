// The converter program: its state, its re-entry points and the loop over them.
#pragma once

#include <string>

#include "finder/settings.h"
#include "screenlib/machine.h"
#include "screenlib/steps.h"

namespace converter {

// The fixed places of the one straight run. Each step runs and names the next
// one, so a restart after a wrong name never deepens the stack.
enum class Step {
    Startup,           // settings load, start screen, import file, name question
    Rename,            // the rename batch: the saved messages to their unique name
    CompressionOffer,  // the offer to add them to the archive, Y or N
    Compression,       // the compression batch and its report
    Extraction,        // one header record per message into the import file
    Closing,           // the closing screen, then the end of the run
};

// Thrown by any step to leave for a re-entry point.
using Goto = screenlib::Goto<Step>;

// File numbers of the run. The settings file (messages::kSettingsFileNumber, 1)
// is closed again before the others are opened.
inline constexpr int kImportFileNumber = 2;
inline constexpr int kBatchFileNumber = 3;
inline constexpr int kSavedFileNumber = 4;

class Harvst {
public:
    explicit Harvst(screenlib::Machine& m);

    // Runs from program start to the end of the program; gives how the run ended.
    screenlib::ExitStatus run();
    // Runs from the given step (tests start in the middle of a run).
    screenlib::ExitStatus runFrom(Step first);
    // From here on every failure goes to the error handler.
    void installErrorHandler();
    // Leaves the state that the start-up leaves once it accepts `name` with
    // `settings` loaded: the unique name, the new path WORKDIR \ name and the
    // extension, the error handler installed and the import file open. Tests
    // start a run at a later step from here.
    void skipStartup(const messages::Settings& settings, const std::string& name);

    // Program-wide state, open to tests.
    messages::Settings s;
    bool handlerInstalled = false;  // the error handler, once installed, stays for the run
    std::string sourcePath;         // where the reader saved the messages (a copy of SAVEDFILE)
    std::string answer;             // the typed answer to the name question
    std::string uniqueName;         // the accepted answer
    std::string newPath;            // WORKDIR \ answer
    std::string extension;          // what follows the name's "."
    int pageCount = 0;              // records shown on the current extraction screen

private:
    Step dispatch(Step step);

    // Start-up and naming (harvst.cpp).
    Step startup();
    void loadSettingsFirstPass();
    void drawStartScreen();
    void checkName();
    void acceptName(const std::string& name, const std::string& ext);
    void openImportFile();
    [[noreturn]] void refuseName(std::string_view message);

    // Rename and compression (batches.cpp).
    Step rename();
    Step compressionOffer();
    Step compression();
    void writeBatch(std::initializer_list<std::string> lines);

    // Header extraction and the closing screen (extraction_step.cpp).
    Step extraction();
    void openSavedMessages();
    void drawExtractionHeading();
    Step closing();

    // The error handler (error_handler.cpp).
    [[noreturn]] void errorHandler(int number);

    screenlib::Machine& m;
};

}  // namespace converter
