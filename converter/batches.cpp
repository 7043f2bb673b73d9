// The rename batch and the compression batch, both run from WORKDIR\zipzip.bat.
#include <cctype>

#include "converter/harvst.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"

namespace converter {

void Harvst::writeBatch(std::initializer_list<std::string> lines) {
    m.runBatch(kBatchFileNumber, s.WORKDIR + "\\zipzip", lines);
}

// The interpreter ends the batch at a failed copy, so the delete never runs
// unless the messages are safe at the new path.
Step Harvst::rename() {
    writeBatch({"copy " + sourcePath + " " + newPath, "del " + sourcePath});
    m.cls();
    return Step::CompressionOffer;
}

Step Harvst::compressionOffer() {
    std::string drive;  // empty when ZIPPATH is
    if (!s.ZIPPATH.empty()) drive.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s.ZIPPATH[0]))));
    const bool floppy = drive == "A" || drive == "B";
    // Only shown, never used in a command.
    const std::string displayPath = floppy ? s.ZIPPATH : s.ZIPPATH + "\\";

    screenlib::BOX(m, 1, 1, 0, 2, 2, 22, 79, s.ALARMCOLOR, s.BGCOLOR, 2);
    auto at = [&](int row, int col, std::string_view text) {
        m.locate(row, col);
        m.color(s.FGCOLOR);
        m.print(text);
    };
    auto put = [&](int colour, std::string_view text) {
        m.color(colour);
        m.print(text);
    };
    at(5, 10, "You may now compress the messages into  " + displayPath + s.ZIPNAME + ".  If you");
    at(6, 5, "elect to do this, the program will create a batch file and shell to it.");
    at(7, 5, "This batch file will cause PKZIP to be executed, and then will return");
    at(8, 5, "for further processing.  As an option you may by-pass the");
    at(9, 5, "compression step, if you do not need to search for the current batch");
    at(10, 5, "of messages immediately.  These messages will be compressed during");
    at(11, 5, "a subsequent run if the same file-name extension, ");
    put(s.HICOLOR, "." + extension);
    put(s.FGCOLOR, ", is used ");
    at(12, 5, "during that run.");
    if (floppy) {
        at(14, 5, "Place floppy disk in ");
        put(s.HICOLOR, drive);
        put(s.FGCOLOR, "  drive if you are compressing the file.");
    }
    // Ended here, so that what the compression batch writes starts on a row of its own.
    at(15, 6, "Press Y to compress file; or N to bypass compression.");
    m.lineEnd();

    for (;;) {
        const screenlib::Key key = m.getKey();
        if (screenlib::isLetter(key, 'Y')) return Step::Compression;
        if (screenlib::isLetter(key, 'N')) return Step::Extraction;
        m.locate(16, 7);
        m.color(s.ALARMCOLOR);
        m.printLine("You must press Y or N. Try again.");
    }
}

// PKZIP's output, the listing and the batch's own pause stay on the screen.
Step Harvst::compression() {
    writeBatch({"cd\\",
                s.PACKERPATH + "\\pkzip " + s.ZIPPATH + s.ZIPNAME + " " + s.WORKDIR + "\\*." + extension +
                    " -u -z -bc:",
                "dir " + s.ZIPPATH, "Pause"});
    m.color(s.HICOLOR);
    m.printLine("The following messages saved in " + s.SAVEDFILE);
    m.printLine("have now been compressed the under file name " + uniqueName);
    m.pause(3);
    return Step::Extraction;
}

}  // namespace converter
