// The PC as both programs see it: screen, keyboard, files, printer, command
// interpreter, and the numbered-error mechanism that ties them together.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screenlib/backend.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/printer.h"
#include "screenlib/keyboard.h"
#include "screenlib/screen.h"

namespace screenlib {

// The program's error handler. Returning normally passes the error over: the
// failed primitive has no effect and the step goes on, with what the primitive
// gives for nothing (an empty string, 0, false: an empty line read, end of file
// not reached). To leave for a re-entry point the handler throws the
// program's own jump; Machine::end() ends the run (an end through an error report).
using ErrorHandler = std::function<void(int number)>;

class Machine {
public:
    explicit Machine(Backend& backend);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- errors ---
    void setErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }
    const ErrorHandler& errorHandler() const { return handler_; }
    // Installs `handler` for the life of the scope and the one before it again
    // at the scope's end, however the scope is left: one call handled apart.
    class HandlerScope {
    public:
        HandlerScope(Machine& m, ErrorHandler handler) : m_(m), previous_(std::exchange(m.handler_, std::move(handler))) {}
        ~HandlerScope() { m_.handler_ = std::move(previous_); }
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        Machine& m_;
        ErrorHandler previous_;
    };
    // Raises a numbered error through the installed handler. Returns only when
    // the handler passed it over. Without a handler, or for an error raised
    // while the handler runs: the standard report, one key, end.
    void raise(int number);

    // --- screen ---
    void screenPages(int active, int visible);
    void color(int fg);
    void color(int fg, int bg);
    void locate(int row, int col);
    void cls();
    void print(std::string_view text);      // no line end
    void printLine(std::string_view text);  // with a line end
    void printGlyphs(std::string_view text);  // every byte shown, none acting, cut at column 80
    void lineEnd();
    void printNumber(double value, bool lineEnd = false);

    // --- keyboard ---
    Key inkey();              // without waiting; empty when no key waits
    Key getKey();             // polls until a key comes, and takes it
    void pause(double seconds);  // 0: no limit; the ending key stays waiting
    // The prompted line input: prompt, "? ", up to 255 characters edited with
    // Backspace, a line end at Enter; the answer's rules of the console.
    std::string input(std::string_view prompt);
    // The same for a line of text (readTextLine): `initial` to edit, Esc gives none.
    std::optional<std::string> inputText(std::string_view prompt, std::string_view initial);

    // --- files ---
    void open(int number, std::string_view path, FileMode mode);
    void close(int number);
    void closeAll();
    bool eof(int number);
    std::string lineInput(int number);
    std::string readString(int number);
    double readNumber(int number);
    void writeLine(int number, std::string_view text);
    void kill(std::string_view spec);
    void mkdir(std::string_view path);
    void rmdir(std::string_view path);

    // --- printer ---
    void lprint(std::string_view text);
    void printerEndJob();

    // --- command interpreter ---
    // Runs COMSPEC /C commandLine on a pseudo-terminal (batchsh beside the
    // running executable when COMSPEC is unset), showing its output at the
    // cursor and passing typed keys to it; returns when it ends.
    void shell(std::string_view commandLine);
    // Writes the batch file `command` followed by ".bat" as file `number`, one
    // line per command, closes it and runs `command` through the interpreter.
    // The interpreter ends a command at a carriage return or a line feed, so a
    // line holding one would run the rest as a command of its own: such a
    // batch (or command) is refused whole with error 5 before the file is
    // opened, and nothing is written or run.
    void runBatch(int number, std::string_view command, const std::vector<std::string>& lines);

    // Ends the program: closes all files, finishes the print job, throws
    // ProgramEnd with how the run ended. An end while the error handler runs
    // is an end through an error report, whatever `status` says; a report
    // outside the handler (of a settings file that cannot be read, say) says so.
    [[noreturn]] void end(ExitStatus status = ExitStatus::UserEnded);

    // Sends the visible page to the terminal (done before every wait).
    void flush();

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    FileTable& files() { return files_; }

private:
    template <typename F>
    auto guard(F&& f) -> decltype(f());
    [[noreturn]] void standardReport(int number);

    Backend& backend_;
    Screen screen_;
    Keyboard keyboard_;
    FileTable files_;
    Printer printer_;
    ErrorHandler handler_;
    bool inHandler_ = false;
};

}  // namespace screenlib
