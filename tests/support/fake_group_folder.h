// A temporary folder laid out as the system lays out its control groups, removed afterwards.
#ifndef TUMBRIL_TESTS_FAKE_GROUP_FOLDER_H
#define TUMBRIL_TESTS_FAKE_GROUP_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tumbril::core {

struct FakeGroupFolder {
    std::filesystem::path root;
    FakeGroupFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "cgroup_root_XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) std::abort();
        root = name;
    }
    ~FakeGroupFolder() { std::filesystem::remove_all(root); }
    FakeGroupFolder(const FakeGroupFolder&) = delete;
    FakeGroupFolder& operator=(const FakeGroupFolder&) = delete;
    // Writes `text` to the file `relative` under the root, making its folders.
    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
};

}  // namespace tumbril::core

#endif
