// The finder program: its state, its re-entry points and the loop over them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "finder/settings.h"
#include "messages/inquiry_entry.h"
#include "screenlib/machine.h"
#include "screenlib/steps.h"

namespace finder {

// The fixed places that a finished action or an error goes to. Each step runs
// and names the next one, so restarts never deepen the stack.
enum class Step {
    Restart,            // install the handler, load settings, draw the main menu, read a key
    SettingsSave,       // write the settings file, then Restart
    InputMenu,
    OutputMenu,
    DocumentationMenu,
    ChangeMenu,         // colours, or the ten path screens
    ReaderChoice,       // the Change menu's last screen: accept or toggle the reader
    OpenInquirySource,  // G in the main menu: open the inquiry file when input is from it
    NextInquiry,        // keyboard inquiry or next inquiry-file entry
    NextEntry,          // read the next line of the inquiry file
    TakeEntry,          // take the inquiry from the current entry
    SearchMessage,      // unpack, scan, copy, clean up
    AfterSearch,        // ask for another search, or go on with the inquiry file
    EndOfRun,           // "End of run." and the end of the program
};

// File numbers of the finder. The settings file, also file 1, is closed at
// every restart, before the unzip batch takes the number.
inline constexpr int kBatchFileNumber = 1;
inline constexpr int kExtractedFileNumber = 2;
inline constexpr int kOutputFileNumber = 3;
inline constexpr int kInquiryFileNumber = 4;


// Thrown by the error handler (or any step) to leave for a re-entry point.
using Goto = screenlib::Goto<Step>;

class Postrak {
public:
    explicit Postrak(screenlib::Machine& m);

    // Runs from program start to the end of the program; gives how the run ended.
    screenlib::ExitStatus run();
    // Runs from the given step (tests start in the middle of a run).
    screenlib::ExitStatus runFrom(Step first);

    // Program-wide state, open to tests.
    Settings s;
    std::string inputWord, outputWord;  // shown on rows 13 and 14; kept across restarts
    std::string outputPath;             // the disk output file named in the Output menu, for this run only
    std::string uniqueName;             // the inquiry: unique file name
    std::string requestedNumber;        // the inquiry: requested number
    std::string currentEntry;           // last line read from the inquiry file

private:
    Step dispatch(Step step);

    // The restart point, the main menu and the settings save (main_menu.cpp).
    Step restartPoint();
    void drawMainMenu();
    Step readMainMenuKey();
    Step settingsSave();

    // Input, Output and Documentation menus (menus.cpp); Change menu (change_menu.cpp).
    Step inputMenu();
    Step outputMenu();
    Step documentationMenu();
    Step changeMenu();
    Step readerChoice();

    // Inquiry sources (inquiry.cpp).
    Step openInquirySource();
    Step nextInquiry();
    Step keyboardInquiry();
    Step nextEntry();
    Step takeEntry();
    Step afterSearch();
    std::string inquiryPath() const;

    // The search (search_step.cpp); its output route (output_route.h) is
    // chosen once for each search.
    Step searchMessage();
    Step cleanUp(const std::string& extractedPath);
    std::string diskOutputPath() const;

    // The error handlers, their dialogs and the end of run (error_handler.cpp).
    void errorHandler(int number);
    void inquiryFileErrorHandler(int number);
    [[noreturn]] void inquiryFileMissing();
    [[noreturn]] void fileNotFoundDialog();
    [[noreturn]] void generalErrorDialog(int number);
    Step endOfRun();

    screenlib::Machine& m;
};

}  // namespace finder
