// Text files by number, and the directory operations, on the host file system.
#pragma once

#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace screenlib {

class LineReader;

enum class FileMode {
    Input,        // read; a missing file is error 53
    Output,       // created or emptied
    Append,       // created when missing, written at its end
    // Like Output, but built under a name of its own beside the file, which it
    // replaces only at close (host/replacement.h).
    OutputAtomic,
    // Like Append, but all or nothing: the old bytes and the new are built
    // beside the file and replace it at close, so that a failure or a kill
    // leaves the file as it was; one such writer at a time holds the file's
    // lock from open to close, so two at once both add their lines.
    AppendAtomic,
    // Like OutputAtomic, but under the same lock as AppendAtomic: writers of
    // these two modes go one after the other.
    OutputLocked
};

// All operations throw HostError with the PC error number on failure.
class FileTable {
public:
    FileTable();
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    void open(int number, std::string_view dosPath, FileMode mode);
    void close(int number);  // closing a number that is not open is no error
    void closeAll();
    bool isOpen(int number) const { return files_.count(number) != 0; }

    // True when an input file has no more data.
    bool eof(int number);
    // One line: up to a carriage return, which is dropped with a line feed right
    // after it; a line feed alone stays; character 0 is dropped; the end of the
    // file ends the last line. Error 62 when nothing is left.
    std::string readLine(int number);
    // The same line without a copy where it can: the view stays good until the
    // next read of that file (asking eof in between keeps it).
    std::string_view readLineView(int number);
    // The lines of an input file, for a reader that takes many: good until
    // the file is closed.
    LineReader& lines(int number);
    // Counts every open and close: what was looked up in the table stays
    // good while the count is the same.
    std::uint64_t changes() const { return changes_; }
    // The comma-separated items of the settings file.
    std::string readItemString(int number);
    double readItemNumber(int number);

    // Writes text, then carriage return and line feed when asked.
    void write(int number, std::string_view text, bool lineEnd = true);

private:
    struct File;
    File& get(int number);
    File& input(int number);
    static int peek(File& f);
    static int next(File& f);
    void skipSeparator(File& f);
    void finish(File& f, bool commit);
    static void finishAppend(File& f, bool commit);

    std::map<int, std::unique_ptr<File>> files_;
    // The file last looked up, so that reading one file line by line looks
    // nothing up in the map.
    std::uint64_t changes_ = 0;
    int lastNumber_ = 0;
    File* last_ = nullptr;
};

namespace dosfs {
// Deletes every ordinary file that the name matches (wildcards allowed); 53 when none.
void removeFiles(std::string_view dosSpec);
void makeDir(std::string_view dosPath);
void removeDir(std::string_view dosPath);
bool fileExists(std::string_view dosPath);
// True when the path names an ordinary file that this process may read.
bool isReadable(std::string_view dosPath);
// True when anything at all has that name: a file, a directory, a link.
bool nameExists(std::string_view dosPath);
}  // namespace dosfs

}  // namespace screenlib
