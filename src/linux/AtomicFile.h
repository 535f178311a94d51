#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace glucolamp::AtomicFile {

// Creates the folder and each missing parent with the mode; 0 on success (also when it already
// exists), otherwise the errno of the step that failed.
int createFolders(const std::filesystem::path& folder, mode_t mode);

// Replaces the file's content in one step: a temporary file in the same folder is written,
// flushed to disk and renamed over the file, so a reader sees the old or the new content,
// never a mix, and a failure (read-only folder, full disk) leaves the old file as it was and no
// temporary file behind. The folder must exist. beforeRename, when given, runs once the new
// content is safely on disk; an errno from it stops the replacement. 0 on success, otherwise
// the errno.
int replace(const std::filesystem::path& file, std::string_view content, mode_t mode,
            const std::function<int()>& beforeRename = {});

}  // namespace glucolamp::AtomicFile
