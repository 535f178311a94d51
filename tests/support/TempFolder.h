/*
 * Makes a uniquely named folder on construction and deletes the tree on destruction, with errors
 * in the cleanup ignored. It cannot be copied, so two objects do not delete the same folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace glucolamp::test {

// A fresh folder for one test, removed with everything in it (permissions restored first).
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp writes the final name into this string, which
        // is why it is not const.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/glucolamp-test.XXXXXX";
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The iterator enters a folder on increment, after the body has run, so a folder with mode
        // 000 is opened up before its contents are listed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0700);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The names in a folder.
    static std::set<std::string> names(const std::filesystem::path& folder) {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

private:
    std::filesystem::path path_;
};

}  // namespace glucolamp::test
