// batchsh: the command interpreter that runs the programs' batch files.
//
// `batchsh /C command-line` runs one command line: a built-in command (copy,
// del, cd, dir, pause, echo, rem), a batch file, or a host program started
// directly with the rest of the line as its arguments. No line is ever handed
// to a host shell.
#include <string>
#include <string_view>

#include "dostools/batchsh/interpreter.h"
#include "dostools/common/temp_file.h"
#include "dostools/common/tool_support.h"
#include "screenlib/host/program_info.h"

namespace {

const char* const kHelp[] = {
    "usage: batchsh /C command-line",
    "Runs one command line: a built-in command (copy, del or erase, cd or chdir,",
    "dir, pause, echo, rem), a batch file (.BAT) line by line, or a program started",
    "directly with the rest of the line, split at blanks, as its arguments. Paths",
    "are DOS paths: backslashes, drive letters mapped by DOS_DRIVE_A..DOS_DRIVE_Z,",
    "names in any case. No line ever reaches a host shell.",
    "  -h, --help  show this text and end (before /C only)",
    "  --version   show the version number and end (before /C only)",
    "exit status: the command's or the program's; 1 for a failed built-in or a",
    "  name not found, 2 for a command line without /C",
};

}  // namespace

int main(int argc, char** argv) {
    std::string line;
    int first = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "/C" || std::string_view(argv[i]) == "/c") {
            first = i + 1;
            break;
        }
    }
    // --help, -h and --version count only before /C: after it they are the command line's.
    if (auto status = screenlib::info::answerInfoOption(first ? first - 1 : argc, argv, "batchsh", kHelp))
        return *status;
    if (first == 0) {
        batchsh::errLine("usage: batchsh /C command-line");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        if (i > first) line.push_back(' ');
        line += argv[i];
    }
    dostools::setProgramName("batchsh");  // names the temporary files of a copy
    dostools::installTempCleanup();
    batchsh::Interpreter interpreter;
    return interpreter.runLine(line, true).status;
}
