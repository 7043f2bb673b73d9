// The finder's loop over its re-entry points.
#include "finder/postrak.h"

namespace finder {

// Keeps a reference, so the machine must outlive this object. Settings and error handler are set
// up by restartPoint, not here.
Postrak::Postrak(screenlib::Machine& machine) : m(machine) {}

screenlib::ExitStatus Postrak::run() { return runFrom(Step::Restart); }

// A run begun at a step other than Restart has neither loaded the settings nor installed the
// handler; the caller must prepare what that step reads.
screenlib::ExitStatus Postrak::runFrom(Step first) {
    return screenlib::runSteps(first, [this](Step step) { return dispatch(step); });
}

// Runs exactly one step and hands back its successor; a new Step needs a case here.
Step Postrak::dispatch(Step step) {
    switch (step) {
    case Step::Restart: return restartPoint();
    case Step::SettingsSave: return settingsSave();
    case Step::InputMenu: return inputMenu();
    case Step::OutputMenu: return outputMenu();
    case Step::DocumentationMenu: return documentationMenu();
    case Step::ChangeMenu: return changeMenu();
    case Step::ReaderChoice: return readerChoice();
    case Step::OpenInquirySource: return openInquirySource();
    case Step::NextInquiry: return nextInquiry();
    case Step::NextEntry: return nextEntry();
    case Step::TakeEntry: return takeEntry();
    case Step::SearchMessage: return searchMessage();
    case Step::AfterSearch: return afterSearch();
    case Step::EndOfRun: return endOfRun();
    }
    // Reached only by a value outside the enumeration.
    return Step::Restart;
}

}  // namespace finder
