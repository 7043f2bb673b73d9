// Shared pieces of the fuzz targets: a scratch area that every target works
// in, and a guard on the file system and on program starts for the targets
// that run a whole tool (the interpreter, the unpacker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A property that every input must keep: when it fails, the input is a finding.
#define FUZZ_CHECK(cond) ((cond) ? void(0) : ::fuzzsupport::checkFailed(#cond, __FILE__, __LINE__))

namespace fuzzsupport {

[[noreturn]] void checkFailed(const char* what, const char* file, int line);

// An input cut at its first line feed: the line before it, and what follows
// it (empty when there is none).
struct FirstLine {
    std::string_view line, rest;
};
inline FirstLine firstLine(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lf = input.find('\n');
    if (lf == std::string_view::npos) return {input, {}};
    return {input.substr(0, lf), input.substr(lf + 1)};
}

// A fresh directory for this process, made the current directory, with drive
// C: mapped to it. Made on the first call; the same path afterwards.
const std::string& scratchDir();

// Empties the scratch directory (the current directory becomes it again).
void clearScratch();

// Writes `data` to `name` inside the scratch directory.
void writeScratchFile(const std::string& name, std::string_view data);

std::string readScratchFile(const std::string& name);

// What the guard does with a change outside the area it allows.
enum class Outside {
    Refuse,  // the call fails with EACCES: the input asked for it, no fault
    Abort,   // a fault of the code under test: report it and abort
};

// While a Guard lives, every file change (create, write-open, delete,
// rename, new directory, link, change of directory) must stay inside `root`,
// files outside it can be read only when they are ordinary files or
// directories, and no program can be started (the start fails with ENOENT).
// Standard input reads from /dev/null, so that a tool asking for a key ends;
// standard output and standard error go to /dev/null, while check failures
// and sanitizer reports still reach the real standard error.
class Guard {
public:
    Guard(std::string root, Outside outside);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // How many changes outside the area were refused, and program starts.
    static int refused();
    static int programStarts();

private:
    int savedOut_, savedErr_;
};

// A C string array for a tool's main(): argv[0] is the tool's name.
class Argv {
public:
    explicit Argv(std::initializer_list<std::string> args);
    int argc() const { return static_cast<int>(ptrs_.size()) - 1; }
    char** argv() { return ptrs_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<char*> ptrs_;
};

}  // namespace fuzzsupport
