// The finder program: its state, its re-entry points and the loop over them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "finder/settings.h"
#include "screenlib/machine.h"
#include "screenlib/steps.h"

namespace finder {

// The fixed places that a finished action or an error goes to. Each step runs
// and names the next one, so restarts never deepen the stack.
enum class Step {
    Restart,          // install the handler, load settings, draw the main menu, read keys
    SettingsSave,     // write the settings file, then Restart
    InputMenu,
    OutputMenu,
    DocumentationMenu,
    ChangeMenu,
    SearchRunStart,   // G in the main menu
    InquiryDispatch,  // keyboard inquiry or next inquiry-file entry
    NextEntry,        // read the next line of the inquiry file
    EntryStep,        // take the inquiry from the current entry
    SearchStart,      // unpack, scan, copy, clean up
    Continuation,     // after the clean-up of every search
    EndOfRun,         // "End of run." and the end of the program
};

// What one line of the inquiry file asks for: the unique file name (columns
// 1-12) and the requested number (columns 15-19, empty when the line is
// shorter). A line whose name columns are blank asks for nothing.
struct InquiryEntry {
    std::string uniqueName, requestedNumber;
};
std::optional<InquiryEntry> inquiryEntry(std::string_view line);

// Thrown by the error handler (or any step) to leave for a re-entry point.
using Goto = screenlib::Goto<Step>;

class Postrak {
public:
    explicit Postrak(screenlib::Machine& m);

    // Runs from program start to the end of the program.
    void run();
    // Runs from the given step (tests start in the middle of a run).
    void runFrom(Step first);

    // Program-wide state, open to tests.
    Settings s;
    std::string inputWord, outputWord;  // shown on rows 13 and 14; kept across restarts
    std::string key;                    // last key read / typed answer of a path screen
    std::string OUTPATH;                // the disk output file, for this run only
    std::string uniqueName;             // the inquiry: unique file name
    std::string requestedNumber;        // the inquiry: requested number
    std::string currentEntry;           // last line read from the inquiry file
    int lineCount = 0;                  // screen route page arithmetic

private:
    Step dispatch(Step step);

    // Part: start-up and main menu (main_menu.cpp).
    Step restartPoint();
    Step mainMenuKeyLoop();
    void drawMainMenu();
    bool loadSettingsOrReport();
    // Part: settings save (main_menu.cpp).
    Step settingsSave();

    // Input, Output and Documentation menus (menus.cpp); Change menu (change_menu.cpp).
    Step inputMenu();
    Step outputMenu();
    Step documentationMenu();
    Step changeMenu();

    // Inquiry sources (inquiry.cpp).
    Step searchRunStart();
    Step inquiryDispatch();
    Step nextEntry();
    Step entryStep();
    Step continuation();

    // The search and the output routes (search_step.cpp, output_route.cpp).
    Step searchStart();
    Step cleanUp(const std::string& extractedPath);
    std::string diskOutputPath() const;
    void routeStart(const std::string& first);
    void routeLine(const std::string& text);
    void routeEnd(const std::string& text);
    void pagePause();
    // The keyboard inquiry, and the inquiry file's path and its missing-file
    // report (inquiry.cpp, error_handler.cpp).
    Step keyboardInquiry();
    std::string inquiryPath() const;
    bool openingInquiryFile = false;  // set while file 4 is being opened
    [[noreturn]] void inquiryFileMissing();

    // Error handler and end of run (error_handler.cpp).
    void errorHandler(int number);
    [[noreturn]] void fileNotFoundDialog();
    [[noreturn]] void generalErrorDialog(int number);
    Step endOfRun();

    screenlib::Machine& m;
};

}  // namespace finder
