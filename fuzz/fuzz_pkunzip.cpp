// The unpacker over archive bytes of any kind: every member is unpacked (with
// -o) into a directory of the scratch area. Anything written outside that
// directory, or a link made, is a fault: the guard reports it and aborts.
#include <filesystem>

#include "fuzz_support.h"

// pkunzip's main, built under this name for the fuzz target.
int pkunzip_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::clearScratch();
    const std::string& root = fuzzsupport::scratchDir();
    fuzzsupport::writeScratchFile("IN.ZIP", {reinterpret_cast<const char*>(data), size});
    std::filesystem::create_directory(root + "/OUT");
    {
        fuzzsupport::Guard guard(root + "/OUT", fuzzsupport::Outside::Abort);
        fuzzsupport::Argv args{"pkunzip", "-o", "IN.ZIP", "OUT\\"};
        pkunzip_main(args.argc(), args.argv());
    }
    return 0;
}
