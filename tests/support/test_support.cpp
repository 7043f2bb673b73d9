// Shared fixtures for the tests.
#include "support/test_support.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <fstream>
#include <sstream>

// Gives the tests their scratch directories and file helpers, and watches that no test changes the
// environment for the next. The watcher is registered before main runs and compares a copy of the
// variables taken at the start of each test with those at its end. A scratch directory is the
// current directory of the whole process while it lives, so nested ones must be destroyed in
// reverse order.
extern char** environ;

namespace testsupport {

namespace fsys = std::filesystem;

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        vars[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
    return vars;
}

// Every test leaves the environment as it found it (ScopedEnv puts back what
// it set): a variable left behind would change the tests that run after it in
// the same process. A test that leaves one fails, naming it.
class EnvironmentGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { before_ = environment(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const auto after = environment();
        // This pass finds variables added or changed; the one over the old copy finds those
        // removed, which this one cannot meet.
        for (const auto& [name, value] : after) {
            auto it = before_.find(name);
            if (it == before_.end())
                ADD_FAILURE() << "the test left " << name << " set";
            else if (it->second != value)
                ADD_FAILURE() << "the test left " << name << " changed";
        }
        for (const auto& [name, value] : before_)
            if (!after.count(name)) ADD_FAILURE() << "the test left " << name << " removed";
    }
    std::map<std::string, std::string> before_;
};

// A constant only so that its initializer runs at program start; the value is not used. googletest
// owns the listener once it is appended and deletes it.
const bool guardInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentGuard);
    return true;
}();

}  // namespace

ScratchDir::ScratchDir() {
    // With the process id, the counter keeps directories apart, both within one process and
    // between test processes running at once.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Names of parameterized tests contain slashes, which would make nested directories.
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = fsys::temp_directory_path() / ("postrak-test-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter++) + "-" + name);
    // An earlier process with the same id may have left a directory of this name.
    fsys::remove_all(dir_);
    fsys::create_directories(dir_);
    previous_ = fsys::current_path();
    fsys::current_path(dir_);
}

// The current directory is put back before the scratch one is removed. The error codes keep the
// destructor from throwing.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    fsys::current_path(previous_, ec);
    fsys::remove_all(dir_, ec);
}

std::string readFile(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held; its directory must exist. Binary mode keeps CR LF as given.
void writeFile(const fsys::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out << content;
}

FileContents filesBelow(const fsys::path& root) {
    FileContents files;
    for (const auto& entry : fsys::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fsys::relative(entry.path(), root).string()] = readFile(entry.path());
    return files;
}

// Files that are new since the first listing are not reported.
void expectFilesInPlace(const fsys::path& root, const FileContents& before) {
    const FileContents after = filesBelow(root);
    for (const auto& [name, content] : before) {
        auto it = after.find(name);
        if (it == after.end())
            ADD_FAILURE() << name << " is gone";
        else
            EXPECT_EQ(it->second, content) << name << " was changed";
    }
}

fsys::path toolsDir() { return TOOLS_DIR; }
fsys::path sourceDir() { return SOURCE_DIR; }

}  // namespace testsupport
