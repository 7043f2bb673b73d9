// The rename batch and the compression batch, both run from WORKDIR\zipzip.bat.
#include <cctype>

#include "converter/harvst.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/text.h"

namespace converter {

using screenlib::kHere;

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

    const int fg = s.FGCOLOR, hi = s.HICOLOR;
    screenlib::BOX(m, {.top = 2, .left = 2, .bottom = 22, .right = 79, .line = screenlib::Frame::Double, .clear = true},
                   s.ALARMCOLOR, s.BGCOLOR);
    screenlib::drawText(m, {
        {5, 10, fg, "You may now compress the messages into  " + displayPath + s.ZIPNAME + ".  If you"},
        {6, 5, fg, "elect to do this, the program will create a batch file and shell to it."},
        {7, 5, fg, "This batch file will cause PKZIP to be executed, and then will return"},
        {8, 5, fg, "for further processing.  As an option you may by-pass the"},
        {9, 5, fg, "compression step, if you do not need to search for the current batch"},
        {10, 5, fg, "of messages immediately.  These messages will be compressed during"},
        {11, 5, fg, "a subsequent run if the same file-name extension, "},
        {kHere, 0, hi, "." + extension},
        {kHere, 0, fg, ", is used "},
        {12, 5, fg, "during that run."},
    });
    if (floppy) {
        screenlib::drawText(m, {
            {14, 5, fg, "Place floppy disk in "},
            {kHere, 0, hi, drive},
            {kHere, 0, fg, "  drive if you are compressing the file."},
        });
    }
    // Ended here, so that what the compression batch writes starts on a row of its own.
    screenlib::drawText(m, {{15, 6, fg, "Press Y to compress file; or N to bypass compression."}});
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
// -u adds only files that are new or newer than their member, -z asks for the
// archive's comment, -bc: builds the new archive on drive C: rather than
// beside the old one on the archive's disk, then moves it into place.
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
