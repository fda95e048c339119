/*
 * Gives a test a folder of its own on disk and helpers to write, read and list files in it. The
 * constructor puts a fresh GUID in the folder's name, so tests running at the same time do not
 * meet, and the destructor deletes it.
 */
#include "tests/recording/test_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file.h"
#include "platform/guid.h"
#include "recording/recording_log.h"

namespace warblex::test {

TestFolder::TestFolder()
    : path_(platform::TempPath() + "warblex-recording-" + platform::GuidText(platform::NewGuid())) {
    platform::CreateDirectories(path_);
}

TestFolder::~TestFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor,
    // which would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TestFolder::Subfolder(const std::string& name) const {
    std::string folder = *this / name;
    platform::CreateDirectories(folder);
    return folder;
}

std::vector<std::string> TestFolder::FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be read gives an empty list, not an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // The recording log lies beside the recordings.
        if (entry.is_regular_file() && entry.path().filename() != kRecordingLogName)
            names.push_back(entry.path().filename().string());
    }
    // The iterator promises no order, so callers could not compare its names directly.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace warblex::test
