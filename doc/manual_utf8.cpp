// manual_utf8 IN OUT: the manual, kept in the PC's character set for the
// document lister, written as UTF-8 text for a pager or an editor.
//
// The lines are read as the lister reads them (FileTable: a carriage return
// ends a line, character 0 is dropped) and each byte becomes the glyph that the
// screen shows for it (the code-page table of screenlib/host/cp437). A line
// that is one form feed, which the lister skips as a page break, stays a form
// feed on a line of its own. Any other control byte would be acted on by the
// screen rather than shown, so it has no glyph to write: the tool refuses it,
// naming the line, and the build stops.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "screenlib/host/cp437.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: manual_utf8 IN OUT\n";
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    std::string text;
    try {
        screenlib::FileTable files;
        files.open(1, in, screenlib::FileMode::Input);
        for (long number = 1; !files.eof(1); ++number) {
            const std::string line = files.readLine(1);
            if (line == "\f") {
                text += "\f\n";
                continue;
            }
            for (const char c : line) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 32) {
                    std::cerr << "manual_utf8: " << in << ": line " << number << " holds control character " << int(byte)
                              << ", which the lister acts on rather than shows\n";
                    return 1;
                }
                text += screenlib::cp437ToUtf8(byte);
            }
            text += '\n';
        }
    } catch (const screenlib::HostError& e) {
        std::cerr << "manual_utf8: cannot read " << in << ": " << screenlib::errorMessage(e.number) << "\n";
        return 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::cerr << "manual_utf8: cannot write " << out << "\n";
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}
