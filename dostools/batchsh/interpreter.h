// batchsh's interpreter: one command line or batch file at a time, with the
// output and text helpers that its commands share.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace batchsh {

// Standard output and error; what cannot be written (the terminal is gone) is dropped.
void out(std::string_view s);
void outLine(std::string_view s);
void errLine(std::string_view s);

bool isBlank(char c);  // a blank or a tab
std::string_view trimLeft(std::string_view s);
std::string_view trimRight(std::string_view s);
// The words of `s`, split at blanks; runs of blanks give no empty words.
std::vector<std::string> splitWords(std::string_view s);

bool statPath(const std::string& p, struct stat& st);
bool isRegular(const std::string& p);
std::string joinPath(const std::string& dir, const std::string& name);

struct Outcome {
    int status = 0;
    bool stopBatch = false;  // the rest of the batch file is not run
};

// The commands of one run of batchsh: a command line is a built-in (the table
// in interpreter.cpp; each built-in in builtins.cpp or dir.cpp), a batch file,
// or a host program started directly.
class Interpreter {
public:
    // `last`: nothing of this run comes after the line, so that a program it
    // starts replaces the interpreter instead of being waited for.
    Outcome runLine(std::string_view line, bool last = false);

private:
    using Builtin = Outcome (Interpreter::*)(std::string_view args);
    struct Command {
        const char* name;
        Builtin run;
    };
    static const Command kCommands[];

    Outcome copy(std::string_view args);
    Outcome del(std::string_view args);
    Outcome cd(std::string_view args);
    Outcome dir(std::string_view args);
    Outcome pause(std::string_view args);
    Outcome echo(std::string_view args);
    Outcome rem(std::string_view) { return {}; }

    Outcome runProgram(const std::string& word, std::string_view args, bool last);
    Outcome runBatch(const std::string& hostPath, bool last);

    bool echoOn_ = true;
    int depth_ = 0;
};

}  // namespace batchsh
