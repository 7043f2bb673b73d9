// Shared pieces of every test: a scratch directory, files, where the built tools are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory for one test, made the current directory while it lives.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& content);

// Every ordinary file below `root`, by its path relative to `root`, with its content.
using FileContents = std::map<std::string, std::string>;
FileContents filesBelow(const std::filesystem::path& root);
// Each file of `before` is still below `root` with the same content.
void expectFilesInPlace(const std::filesystem::path& root, const FileContents& before);

// With the frame dump on (TEST_FRAME_DUMP, test_support.cpp), a program run
// with its arguments, status and output, the build's and source's paths
// written as <TOOLS> and <SOURCE>.
void dumpRun(const std::vector<std::string>& argv, int status, const std::string& out, const std::string& err);

// Where the built tools are (batchsh, pkzip, pkunzip, postrak, harvst).
std::filesystem::path toolsDir();
std::filesystem::path sourceDir();

}  // namespace testsupport
