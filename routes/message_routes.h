// The routes of a found message out of the machine: screen pages, printer,
// disk file. The finder sends the message that a search finds through one of
// them as the scan hands it on; the browser sends the messages it holds whole
// through the printer and disk routes, so that both write the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messages/message_scan.h"
#include "messages/settings.h"
#include "screenlib/machine.h"

namespace routes {

// Every route writes `first` (the path of the file the message was unpacked
// to) ahead of the message, and each line through the machine as it comes: a
// failure is raised through the machine's error handler, and what was written
// before it stays written.

// A fresh screen in the normal colour, a pause after every 20 route lines
// (the path line counts on the first page; the last line is never counted),
// then the continuation prompt and a key. Esc at a pause ends the run.
class ScreenRoute final : public messages::MessageSink {
public:
    ScreenRoute(screenlib::Machine& m, const messages::Settings& s, std::string first);
    void start() override;
    void line(const std::string& text) override;
    void end(const std::string& text) override;

private:
    void pagePause();

    screenlib::Machine& m_;
    std::int16_t normal_, high_;
    std::string first_;
    int lines_ = 0;  // route lines on the page shown
};

// Every line to the printer; the message is one print job.
class PrinterRoute final : public messages::MessageSink {
public:
    PrinterRoute(screenlib::Machine& m, std::string first);
    void start() override;
    void line(const std::string& text) override;
    void end(const std::string& text) override;

private:
    screenlib::Machine& m_;
    std::string first_;
};

// Every line appended to file `number`. Given a path, the route opens it for
// append as that file when the message starts, so that a message never found
// makes no file; without one it writes to the file that the caller opened for
// append, so that several messages go into one. The caller closes the file.
class DiskRoute final : public messages::MessageSink {
public:
    DiskRoute(screenlib::Machine& m, int number, std::string first, std::optional<std::string> path = std::nullopt);
    void start() override;
    void line(const std::string& text) override;
    void end(const std::string& text) override;

private:
    screenlib::Machine& m_;
    int number_;
    std::string first_;
    std::optional<std::string> path_;
};

// Sends a message held whole through `route` as the scan would hand it on:
// the start, every line but the last, the last as its end. A found message
// always has a last line; of an empty `lines` only the start is sent.
void sendWhole(messages::MessageSink& route, const std::vector<std::string>& lines);

}  // namespace routes
