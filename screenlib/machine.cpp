// The PC primitives with their numbered errors.
#include "screenlib/machine.h"

#include <algorithm>

namespace screenlib {

Machine::Machine(Backend& backend)
    : backend_(backend), keyboard_(backend, [this] { flush(); }) {}

Machine::~Machine() = default;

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
    if (!handler_ || inHandler_) standardReport(number);
    inHandler_ = true;
    try {
        handler_(number);
    } catch (...) {
        inHandler_ = false;
        throw;
    }
    inHandler_ = false;
}

void Machine::standardReport(int number) {
    inHandler_ = false;
    try {
        screen_.print(errorMessage(number), true);
        screen_.print("Hit any key to return to system", true);
    } catch (const HostError&) {
    }
    keyboard_.getKey();
    end();
}

void Machine::end() {
    files_.closeAll();
    try {
        printer_.endJob();
    } catch (const HostError&) {
    }
    flush();
    throw ProgramEnd{};
}

void Machine::flush() {
    backend_.present(screen_);
}

void Machine::screenPages(int active, int visible) { guard([&] { screen_.setPages(active, visible); }); }
void Machine::color(int fg) { guard([&] { screen_.setColor(fg); }); }
void Machine::color(int fg, int bg) { guard([&] { screen_.setColor(fg, bg); }); }
void Machine::locate(int row, int col) { guard([&] { screen_.locate(row, col); }); }
void Machine::cls() { screen_.clear(); }
void Machine::print(std::string_view text) { screen_.print(text, false); }
void Machine::printLine(std::string_view text) { screen_.print(text, true); }
void Machine::lineEnd() { screen_.lineEnd(); }
void Machine::printNumber(double value, bool lineEnd) { screen_.printNumber(value, lineEnd); }

Key Machine::inkey() { return keyboard_.inkey(); }
Key Machine::getKey() { return keyboard_.getKey(); }
void Machine::pause(double seconds) {
    if (seconds < 0) {
        raise(err::IllegalFunctionCall);
        return;
    }
    keyboard_.pause(seconds);
}

std::string Machine::input(std::string_view prompt) {
    for (;;) {
        screen_.print(prompt);
        screen_.print("? ");
        std::string text;
        for (;;) {
            Key k = keyboard_.getKey();
            if (k.size() != 1) continue;  // function and cursor keys do not edit
            unsigned char c = static_cast<unsigned char>(k[0]);
            if (c == 13) break;
            if (c == 8) {
                if (text.empty()) continue;
                text.pop_back();
                // The last character stands just behind the cursor: at column 80
                // when the row is full, at the end of the row above when the
                // text wrapped (and maybe scrolled) to the start of this one.
                int row = screen_.row(), col = screen_.col();
                if (!screen_.atRowEnd()) {
                    if (col > 1) {
                        --col;
                    } else if (row > 1) {
                        --row;
                        col = kCols;
                    }
                }
                screen_.locate(row, col);
                screen_.print(" ");
                screen_.locate(row, col);
                continue;
            }
            if (c < 32 || text.size() >= 255) continue;
            text.push_back(static_cast<char>(c));
            screen_.print(k);
        }
        screen_.lineEnd();
        auto first = text.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        auto last = text.find_last_not_of(' ');
        std::string answer = text.substr(first, last - first + 1);
        if (answer.front() == '"') {
            auto close = answer.find('"', 1);
            return answer.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (answer.find(',') == std::string::npos) return answer;
        screen_.print("Redo from start", true);
    }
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
    if (endsCommand(command) || std::any_of(lines.begin(), lines.end(), endsCommand)) {
        raise(err::IllegalFunctionCall);
        return;
    }
    open(number, std::string(command) + ".bat", FileMode::Output);
    for (const std::string& line : lines) writeLine(number, line);
    close(number);
    shell(command);
}

void Machine::lprint(std::string_view text) { guard([&] { printer_.printLine(text); }); }
void Machine::printerEndJob() { guard([&] { printer_.endJob(); }); }

}  // namespace screenlib
