/*
 * Wraps GLib's file calls so that a failure comes back as message text and success as an empty
 * optional.
 */
#include "linux/AtomicFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

namespace glucolamp::AtomicFile {

std::optional<std::string> createFolders(const std::filesystem::path& folder, mode_t mode) {
    if (g_mkdir_with_parents(folder.c_str(), static_cast<int>(mode)) == 0) return std::nullopt;
    // errno is read right away, before another call can change it.
    return std::string(g_strerror(errno));
}

std::optional<std::string> replace(const std::filesystem::path& file, std::string_view content, mode_t mode) {
    GError* error = nullptr;
    const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
    if (g_file_set_contents_full(file.c_str(), content.data(), static_cast<gssize>(content.size()), flags,
                                 static_cast<int>(mode), &error))
        return std::nullopt;
    // Copied out because g_error_free also releases the message string the error owns.
    std::string message = error->message;
    g_error_free(error);
    return message;
}

}  // namespace glucolamp::AtomicFile
