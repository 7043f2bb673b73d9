// The command interpreter over a batch file of any bytes, run as the programs
// run it (COMSPEC /C file), in the scratch directory with drive C: mapped
// there. The guard keeps every change inside the scratch directory and starts
// no program, so the lines can name anything.
#include <filesystem>

#include "fuzz_support.h"

// batchsh's main, built under this name for the fuzz target.
int batchsh_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::clearScratch();
    const std::string& root = fuzzsupport::scratchDir();
    // A file and a directory for the lines to work on.
    fuzzsupport::writeScratchFile("MSGS.TXT", "one\r\ntwo\r\n");
    std::filesystem::create_directory(root + "/WORK");
    fuzzsupport::writeScratchFile("RUN.BAT", {reinterpret_cast<const char*>(data), size});
    {
        fuzzsupport::Guard guard(root, fuzzsupport::Outside::Refuse);
        fuzzsupport::Argv args{"batchsh", "/C", "RUN.BAT"};
        batchsh_main(args.argc(), args.argv());
    }
    // The batch may have changed into a directory of its own.
    std::filesystem::current_path(root);
    return 0;
}
