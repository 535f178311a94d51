#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glucolamp::AtomicFile {

// Creates the folder and each missing parent with the mode; nothing on success (also when it
// already exists), otherwise the system's description of the error.
std::optional<std::string> createFolders(const std::filesystem::path& folder, mode_t mode);

// Replaces the file's content in one step (GLib's consistent and durable replacement: a
// temporary file in the same folder is written, flushed to disk and renamed over the file), so
// a reader sees the old or the new content, never a mix, and a failure (read-only folder, full
// disk) leaves the old file as it was and no temporary file behind. The new file gets the mode
// (less the umask). The folder must exist. Nothing on success, otherwise GLib's description of
// the error.
std::optional<std::string> replace(const std::filesystem::path& file, std::string_view content, mode_t mode);

}  // namespace glucolamp::AtomicFile
