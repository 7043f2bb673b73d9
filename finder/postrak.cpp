// The finder's loop over its re-entry points.
#include "finder/postrak.h"

namespace finder {

Postrak::Postrak(screenlib::Machine& machine) : m(machine) {}

void Postrak::run() { runFrom(Step::Restart); }

void Postrak::runFrom(Step first) {
    screenlib::runSteps(first, [this](Step step) { return dispatch(step); });
}

Step Postrak::dispatch(Step step) {
    switch (step) {
    case Step::Restart: return restartPoint();
    case Step::SettingsSave: return settingsSave();
    case Step::InputMenu: return inputMenu();
    case Step::OutputMenu: return outputMenu();
    case Step::DocumentationMenu: return documentationMenu();
    case Step::ChangeMenu: return changeMenu();
    case Step::SearchRunStart: return searchRunStart();
    case Step::InquiryDispatch: return inquiryDispatch();
    case Step::NextEntry: return nextEntry();
    case Step::EntryStep: return entryStep();
    case Step::SearchStart: return searchStart();
    case Step::Continuation: return continuation();
    case Step::EndOfRun: return endOfRun();
    }
    return Step::Restart;
}

}  // namespace finder
