// The three routes of a found message: screen pages, printer, disk file.
#include "routes/message_routes.h"

#include <utility>

#include "screenlib/keys.h"

namespace routes {

namespace {

// Writes a message to the screen, the printer or a file through one interface: start() puts out
// the stored first line, line() each line but the last, and end() the last one with whatever
// closes the message. Only the screen route keeps a count between calls, to pause at full pages.
// sendWhole() makes the same calls in that order for a message already in memory.
constexpr int kPageLines = 20;  // route lines per screen page

}  // namespace

ScreenRoute::ScreenRoute(screenlib::Machine& m, const messages::Settings& s, std::string first)
    : m_(m), normal_(s.FGCOLOR), high_(s.HICOLOR), first_(std::move(first)) {}

void ScreenRoute::start() {
    m_.cls();
    m_.color(normal_);
    lines_ = 1;
    m_.printLine(first_);
}

void ScreenRoute::line(const std::string& text) {
    m_.printLine(text);
    // Counting starts at 1, so the 20th call of line() brings lines_ to 21 and pauses; pagePause()
    // sets it back to 1.
    if (++lines_ == kPageLines + 1) pagePause();
}

void ScreenRoute::end(const std::string& text) {
    m_.printLine(text);
    m_.color(high_);
    m_.printLine("");
    m_.printLine("");
    m_.printLine("Press any key to continue.");
    m_.inkey();
}

void ScreenRoute::pagePause() {
    m_.color(high_);
    m_.locate(25, 10);
    // No line end: on row 25 it would scroll the page's first row away.
    m_.print("Press any key to continue");
    m_.pause(0);
    m_.color(normal_);
    if (m_.getKey() == screenlib::kEsc) m_.end();  // the temporary directory and file stay behind
    lines_ = 1;
    m_.cls();
}

PrinterRoute::PrinterRoute(screenlib::Machine& m, std::string first) : m_(m), first_(std::move(first)) {}

void PrinterRoute::start() { m_.lprint(first_); }
void PrinterRoute::line(const std::string& text) { m_.lprint(text); }
void PrinterRoute::end(const std::string& text) {
    m_.lprint(text);
    // The job is closed only here, so lines sent without a final end() stay in an open job.
    m_.printerEndJob();
}

DiskRoute::DiskRoute(screenlib::Machine& m, int number, std::string first, std::optional<std::string> path)
    : m_(m), number_(number), first_(std::move(first)), path_(std::move(path)) {}

void DiskRoute::start() {
    if (path_) m_.open(number_, *path_, screenlib::FileMode::Append);
    m_.writeLine(number_, first_);
}
void DiskRoute::line(const std::string& text) { m_.writeLine(number_, text); }
void DiskRoute::end(const std::string& text) { m_.writeLine(number_, text); }

void sendWhole(messages::MessageSink& route, const std::vector<std::string>& lines) {
    route.start();
    // back() needs at least one line. With three lines, two go through line() and the third
    // through end(); a single line goes straight to end().
    if (lines.empty()) return;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) route.line(lines[i]);
    route.end(lines.back());
}

}  // namespace routes
