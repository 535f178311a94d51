#include "linux/AtomicFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

namespace glucolamp::AtomicFile {
namespace {

// GLib reports file errors as GFileError codes made from the errno (one errno each, but for
// G_FILE_ERROR_FAILED, which stands for every errno GLib has no code of its own for); this
// finds the errno back.
int errnoOf(const GError* error) {
    constexpr int kLargestErrno = 4095;  // the kernel's own bound on error numbers
    if (error && error->domain == G_FILE_ERROR && error->code != G_FILE_ERROR_FAILED)
        for (int number = 1; number <= kLargestErrno; ++number)
            if (g_file_error_from_errno(number) == error->code) return number;
    return EIO;
}

}  // namespace

int createFolders(const std::filesystem::path& folder, mode_t mode) {
    return g_mkdir_with_parents(folder.c_str(), static_cast<int>(mode)) == 0 ? 0 : errno;
}

int replace(const std::filesystem::path& file, std::string_view content, mode_t mode) {
    GError* error = nullptr;
    const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
    if (g_file_set_contents_full(file.c_str(), content.data(), static_cast<gssize>(content.size()), flags,
                                 static_cast<int>(mode), &error))
        return 0;
    const int number = errnoOf(error);
    g_error_free(error);
    return number;
}

}  // namespace glucolamp::AtomicFile
