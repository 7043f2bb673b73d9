// The three output routes of a found message: screen pages, printer, disk file.
#include "finder/output_route.h"

#include <cstdint>
#include <utility>

#include "finder/postrak.h"
#include "screenlib/keys.h"

namespace finder {

namespace {

constexpr int kPageLines = 20;  // route lines per screen page

// A fresh screen in the normal colour, a pause after every kPageLines route
// lines (the path line counts on the first page; the last line is never
// counted), then the continuation prompt and a key.
class ScreenRoute final : public messages::MessageSink {
public:
    ScreenRoute(screenlib::Machine& m, const Settings& s, std::string first)
        : m_(m), normal_(s.FGCOLOR), high_(s.HICOLOR), first_(std::move(first)) {}

    void start() override {
        m_.cls();
        m_.color(normal_);
        lines_ = 1;
        m_.printLine(first_);
    }
    void line(const std::string& text) override {
        m_.printLine(text);
        if (++lines_ == kPageLines + 1) pagePause();
    }
    void end(const std::string& text) override {
        m_.printLine(text);
        m_.color(high_);
        m_.printLine("");
        m_.printLine("");
        m_.printLine("Press any key to continue.");
        m_.inkey();
    }

private:
    void pagePause() {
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

    screenlib::Machine& m_;
    std::int16_t normal_, high_;
    std::string first_;
    int lines_ = 0;  // route lines on the page shown
};

// Every line to the printer; the message is one print job.
class PrinterRoute final : public messages::MessageSink {
public:
    PrinterRoute(screenlib::Machine& m, std::string first) : m_(m), first_(std::move(first)) {}

    void start() override { m_.lprint(first_); }
    void line(const std::string& text) override { m_.lprint(text); }
    void end(const std::string& text) override {
        m_.lprint(text);
        m_.printerEndJob();
    }

private:
    screenlib::Machine& m_;
    std::string first_;
};

// Every line appended to the output file, opened when the message is found;
// the search's clean-up closes it.
class DiskRoute final : public messages::MessageSink {
public:
    DiskRoute(screenlib::Machine& m, std::string first, std::string path)
        : m_(m), first_(std::move(first)), path_(std::move(path)) {}

    void start() override {
        m_.open(kOutputFileNumber, path_, screenlib::FileMode::Append);
        m_.writeLine(kOutputFileNumber, first_);
    }
    void line(const std::string& text) override { m_.writeLine(kOutputFileNumber, text); }
    void end(const std::string& text) override { m_.writeLine(kOutputFileNumber, text); }

private:
    screenlib::Machine& m_;
    std::string first_, path_;
};

// An output mode that names no route: the message found goes nowhere.
class NoRoute final : public messages::MessageSink {
public:
    void start() override {}
    void line(const std::string&) override {}
    void end(const std::string&) override {}
};

}  // namespace

std::unique_ptr<messages::MessageSink> outputRoute(screenlib::Machine& m, const Settings& s, std::string firstLine,
                                                   std::string diskPath) {
    const auto mode = s.outputMode();
    if (mode == OutputMode::Screen) return std::make_unique<ScreenRoute>(m, s, std::move(firstLine));
    if (mode == OutputMode::Printer) return std::make_unique<PrinterRoute>(m, std::move(firstLine));
    if (mode == OutputMode::Disk) return std::make_unique<DiskRoute>(m, std::move(firstLine), std::move(diskPath));
    return std::make_unique<NoRoute>();
}

std::string Postrak::diskOutputPath() const {
    // Set by the Output menu only; with the disk route taken from the
    // settings file it is still empty, and the menu's default applies.
    return outputPath.empty() ? defaultOutputPath(s) : outputPath;
}

}  // namespace finder
