// Shared fixtures for the tests.
#include "support/test_support.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>

#include "screenlib/scripted/scripted_backend.h"

namespace testsupport {

namespace fsys = std::filesystem;

namespace {

// With TEST_FRAME_DUMP naming a directory, every test writes there, to a file
// named after it, every frame that a scripted terminal recorded (what the
// program showed whenever it waited: characters, colours, cursor, bells), every
// program it ran with the output, and, as its scratch directory is removed,
// every file left in it (size and digest): two builds' dumps of the same tests are
// compared to show that a change moved no byte. The scratch directory then
// has a fixed name, so that paths on the screen are the same in both.
const char* dumpDir() { return std::getenv("TEST_FRAME_DUMP"); }

std::ofstream& dumpFile() {
    static std::ofstream out;
    return out;
}

std::string hex(unsigned v) {
    constexpr char digits[] = "0123456789abcdef";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

// A ZIP archive's members without their times (which follow the clock): each
// member's name, CRC-32 and sizes from the central directory.
std::string zipMembers(const std::string& zip) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t end = zip.rfind(std::string("PK\5\6", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return "no directory\n";
    std::string out;
    std::size_t at = u32(end + 16);
    for (unsigned i = 0; i < u16(end + 10) && at + 46 <= zip.size(); ++i) {
        const unsigned nameLen = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        out += "  member " + zip.substr(at + 46, nameLen) + " crc " + std::to_string(u32(at + 16)) + " sizes " +
               std::to_string(u32(at + 20)) + "/" + std::to_string(u32(at + 24)) + "\n";
        at += 46 + nameLen + extra + comment;
    }
    return out;
}

class FrameDump : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (char& c : name)
            if (c == '/') c = '_';
        dumpFile().open(fsys::path(dumpDir()) / (name + ".dump"), std::ios::binary | std::ios::trunc);
        screenlib::ScriptedBackend::frameObserver() = [n = 0](const screenlib::Page& page, int row, int col,
                                                              int bells) mutable {
            auto& out = dumpFile();
            out << "frame " << n++ << " cursor " << row << "," << col << " bells " << bells << "\n";
            for (const auto& cells : page) {
                for (const auto& cell : cells) out << static_cast<char>(cell.ch);
                out << " ";
                for (const auto& cell : cells) out << hex(cell.attr);
                out << "\n";
            }
        };
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        screenlib::ScriptedBackend::frameObserver() = nullptr;
        dumpFile().close();
    }
};

const bool dumpInstalled = [] {
    if (dumpDir()) ::testing::UnitTest::GetInstance()->listeners().Append(new FrameDump);
    return true;
}();

}  // namespace

void dumpRun(const std::vector<std::string>& argv, int status, const std::string& out, const std::string& err) {
    if (!dumpDir() || !dumpFile().is_open()) return;
    const auto neutral = [](std::string text) {
        for (const auto& [from, to] : {std::pair{toolsDir().string(), "<TOOLS>"}, {sourceDir().string(), "<SOURCE>"}})
            for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
        return text;
    };
    auto& f = dumpFile();
    f << "run";
    for (const auto& a : argv) f << " " << neutral(a);
    const std::string o = neutral(out), e = neutral(err);
    f << "\nstatus " << status << "\nout " << o.size() << "\n" << o << "\nerr " << e.size() << "\n" << e << "\n";
}

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = fsys::temp_directory_path() / ("postrak-test-" + (dumpDir() ? "dump" : std::to_string(::getpid())) +
                                          "-" + std::to_string(counter++) + "-" + name);
    fsys::remove_all(dir_);
    fsys::create_directories(dir_);
    previous_ = fsys::current_path();
    fsys::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    if (dumpDir() && dumpFile().is_open()) {
        try {
            for (const auto& [name, content] : filesBelow(dir_)) {
                std::uint64_t h = 14695981039346656037ull;  // FNV-1a
                for (char c : content) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
                if (content.starts_with("PK"))
                    dumpFile() << "zip " << name << "\n" << zipMembers(content);
                else
                    dumpFile() << "file " << name << " " << content.size() << " " << std::hex << h << std::dec << "\n";
            }
        } catch (const fsys::filesystem_error& e) {
            dumpFile() << "files unreadable: " << e.code().message() << "\n";
        }
    }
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
