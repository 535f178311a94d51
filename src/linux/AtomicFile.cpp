#include "linux/AtomicFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <utility>

namespace glucolamp::AtomicFile {
namespace {

// GLib reports file errors as GFileError codes made from the errno; this turns them back.
int errnoOf(const GError* error) {
    static constexpr std::pair<GFileError, int> kCodes[] = {
        {G_FILE_ERROR_EXIST, EEXIST}, {G_FILE_ERROR_ISDIR, EISDIR},
        {G_FILE_ERROR_ACCES, EACCES}, {G_FILE_ERROR_NAMETOOLONG, ENAMETOOLONG},
        {G_FILE_ERROR_NOENT, ENOENT}, {G_FILE_ERROR_NOTDIR, ENOTDIR},
        {G_FILE_ERROR_NXIO, ENXIO},   {G_FILE_ERROR_NODEV, ENODEV},
        {G_FILE_ERROR_ROFS, EROFS},   {G_FILE_ERROR_TXTBSY, ETXTBSY},
        {G_FILE_ERROR_FAULT, EFAULT}, {G_FILE_ERROR_LOOP, ELOOP},
        {G_FILE_ERROR_NOSPC, ENOSPC}, {G_FILE_ERROR_NOMEM, ENOMEM},
        {G_FILE_ERROR_MFILE, EMFILE}, {G_FILE_ERROR_NFILE, ENFILE},
        {G_FILE_ERROR_BADF, EBADF},   {G_FILE_ERROR_INVAL, EINVAL},
        {G_FILE_ERROR_PIPE, EPIPE},   {G_FILE_ERROR_AGAIN, EAGAIN},
        {G_FILE_ERROR_INTR, EINTR},   {G_FILE_ERROR_IO, EIO},
        {G_FILE_ERROR_PERM, EPERM},   {G_FILE_ERROR_NOSYS, ENOSYS},
    };
    if (error && error->domain == G_FILE_ERROR)
        for (const auto& [code, number] : kCodes)
            if (error->code == code) return number;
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
