// The PC primitives with their numbered errors.
#include "screenlib/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screenlib/pty_child.h"
#include "screenlib/host/locations.h"
#include "screenlib/line_input.h"

// Passes the programs' screen, keyboard, file, printer and command calls on to the objects that do
// the work, and turns a HostError thrown there into a call of the installed handler. guard()
// catches the error and raise() runs the handler; if that returns, the failed call yields an empty
// value and the program goes on. With no handler, or for an error inside it, standardReport()
// shows the message and ends the run through end(), which leaves by throwing ProgramEnd.
extern char** environ;

namespace screenlib {

// The callback given to the keyboard holds this object's address, so a Machine has to stay where
// it was built; copying is deleted for the class.
Machine::Machine(Backend& backend)
    : backend_(backend), keyboard_(backend, [this] { flush(); }) {}

Machine::~Machine() = default;

// Only HostError is caught. ProgramEnd and a handler's own jump, thrown out of raise(), pass
// through to the caller. If raise() returns, R{} supplies false, 0 or an empty string.
template <typename F>
auto Machine::guard(F&& f) -> decltype(f()) {
    using R = decltype(f());
    try {
        return f();
    } catch (const HostError& e) {
        raise(e.number);
        if constexpr (!std::is_void_v<R>) return R{};
    }
}

void Machine::raise(int number) {
    // standardReport() does not return, so below this line a handler is installed and not already
    // running.
    if (!handler_ || inHandler_) standardReport(number);
    inHandler_ = true;
    try {
        handler_(number);
    } catch (...) {
        // A handler may leave by a throw of its own. Were the flag left set, the next ordinary
        // error would count as one inside the handler and end the program.
        inHandler_ = false;
        throw;
    }
    inHandler_ = false;
}

void Machine::standardReport(int number) {
    inHandler_ = false;
    try {
        // Printed straight to the screen, and a HostError here is dropped, so a failing report
        // cannot start another one.
        screen_.print(errorMessage(number), true);
        screen_.print("Hit any key to return to system", true);
    } catch (const HostError&) {
    }
    keyboard_.getKey();
    end(ExitStatus::ErrorReport);
}

void Machine::end(ExitStatus status) {
    if (inHandler_) status = ExitStatus::ErrorReport;
    files_.closeAll();
    // A print job that fails to finish must not keep the last flush and ProgramEnd from being
    // reached.
    try {
        printer_.endJob();
    } catch (const HostError&) {
    }
    flush();
    throw ProgramEnd{status};
}

void Machine::flush() {
    backend_.present(screen_, screen_.takeBells());
}

void Machine::screenPages(int active, int visible) { guard([&] { screen_.setPages(active, visible); }); }
void Machine::color(int fg) { guard([&] { screen_.setColor(fg); }); }
void Machine::color(int fg, int bg) { guard([&] { screen_.setColor(fg, bg); }); }
void Machine::locate(int row, int col) { guard([&] { screen_.locate(row, col); }); }
void Machine::cls() { screen_.clear(); }
void Machine::print(std::string_view text) { screen_.print(text, false); }
void Machine::printLine(std::string_view text) { screen_.print(text, true); }
void Machine::printGlyphs(std::string_view text) { screen_.printGlyphs(text); }
void Machine::lineEnd() { screen_.lineEnd(); }
void Machine::printNumber(double value, bool lineEnd) { screen_.printNumber(value, lineEnd); }

Key Machine::inkey() { return keyboard_.inkey(); }
Key Machine::getKey() { return keyboard_.getKey(); }
void Machine::pause(double seconds) { guard([&] { keyboard_.pause(seconds); }); }

std::string Machine::input(std::string_view prompt) { return readLineInput(screen_, keyboard_, prompt); }
std::optional<std::string> Machine::inputText(std::string_view prompt, std::string_view initial) {
    return readTextLine(screen_, keyboard_, prompt, initial);
}

void Machine::open(int number, std::string_view path, FileMode mode) {
    guard([&] { files_.open(number, path, mode); });
}
void Machine::close(int number) { guard([&] { files_.close(number); }); }
void Machine::closeAll() { files_.closeAll(); }
bool Machine::eof(int number) { return guard([&] { return files_.eof(number); }); }
std::string Machine::lineInput(int number) { return guard([&] { return files_.readLine(number); }); }
std::string Machine::readString(int number) { return guard([&] { return files_.readItemString(number); }); }
double Machine::readNumber(int number) { return guard([&] { return files_.readItemNumber(number); }); }
void Machine::writeLine(int number, std::string_view text) { guard([&] { files_.write(number, text, true); }); }
void Machine::kill(std::string_view spec) { guard([&] { dosfs::removeFiles(spec); }); }
void Machine::mkdir(std::string_view path) { guard([&] { dosfs::makeDir(path); }); }
void Machine::rmdir(std::string_view path) { guard([&] { dosfs::removeDir(path); }); }

void Machine::runBatch(int number, std::string_view command, const std::vector<std::string>& lines) {
    auto endsCommand = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    // If the handler passes error 5 over, guard() gives false instead of true and the batch stops
    // here. A line "a\rb" is enough to refuse them all.
    const bool oneCommandEach = guard([&] {
        if (endsCommand(command) || std::any_of(lines.begin(), lines.end(), endsCommand))
            throw HostError{err::IllegalFunctionCall};
        return true;
    });
    if (!oneCommandEach) return;
    open(number, std::string(command) + ".bat", FileMode::Output);
    for (const std::string& line : lines) writeLine(number, line);
    // Closed before the run, so that the interpreter reads a finished file: command "go" writes
    // go.bat, then runs "go".
    close(number);
    shell(command);
}

namespace {
// The interpreter's host path: COMSPEC, else batchsh beside the running executable.
std::string interpreterPath() {
    if (const char* c = std::getenv("COMSPEC"); c && *c) return c;
    return host::programDirectory() + "batchsh";
}

// The environment of the interpreter: the program's own, except that the child
// writes to a teletype that knows no control sequences.
std::vector<std::string> teletypeEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
    env.emplace_back("TERM=dumb");
    return env;
}
}  // namespace

void Machine::shell(std::string_view commandLine) {
    const std::string path = interpreterPath();
    const std::vector<std::string> env = teletypeEnvironment();
    // Keys typed before the command stay with the program.
    keyboard_.waiting();
    flush();
    guard([&] {
        // The child lives inside the guarded call: when pumping throws, its destructor ends the
        // process group before the handler runs.
        PtyChild child = spawnOnPty(path, {"/C", std::string(commandLine)}, env);
        pumpChild(child, screen_, backend_, [this] { flush(); });
        child.reap();
        // Shows output that arrived in the pump's last round, which returns without flushing
        // again.
        flush();
    });
}

void Machine::lprint(std::string_view text) { guard([&] { printer_.printLine(text); }); }
void Machine::printerEndJob() { guard([&] { printer_.endJob(); }); }

}  // namespace screenlib
