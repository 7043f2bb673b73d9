// A whole new file written beside the one it replaces and renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace screenlib::host {

// The new content of the file at `target` (a host path, links already
// followed), built under a name of its own beside it: TARGET, then `mark`,
// then six random characters, made exclusively with mode 0666 less the umask.
// The new file takes the old one's permissions, but only when the temporary
// file is a plain one (see nameForTesting). commit() forces it to disk and
// renames it over the target; without a commit it is removed again, so a
// failure leaves the target as it was.
class Replacement {
public:
    Replacement() = default;
    ~Replacement() { discard(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // False with errno set when no temporary file could be made.
    bool begin(const std::string& target, std::string_view mark);
    int fd() const { return fd_; }
    const std::string& tempPath() const { return tempPath_; }
    // False with errno set (and the temporary file removed) when the data
    // cannot be forced to disk or the rename fails.
    bool commit();
    // Closes and removes the temporary file; the target stays as it was.
    void discard();

    // Tests only: while the returned object lives, the temporary file is the
    // fixed name TARGET+`suffix`, opened as it stands (emptied, through a
    // link), so that a test can put a directory or a full device in its way.
    class FixedNameForTesting {
    public:
        explicit FixedNameForTesting(std::string suffix);
        ~FixedNameForTesting();
        FixedNameForTesting(const FixedNameForTesting&) = delete;
        FixedNameForTesting& operator=(const FixedNameForTesting&) = delete;
    };

private:
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
};

// Removes the temporary files that writers killed before their commit left
// beside `target` with `mark`. Only for a caller that holds what every such
// writer holds while its file exists (the target's lock), so that none is in use.
void removeLeftovers(const std::string& target, std::string_view mark);

}  // namespace screenlib::host
