#include "linux/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "linux/AtomicFile.h"
#include "linux/XdgDirs.h"
#include "net/JsonDepth.h"

namespace glucolamp {
namespace {

using nlohmann::json;

struct Loaded {
    enum class State { Absent, Object, Corrupt, Unreadable };
    State state = State::Absent;
    json object = json::object();
};

// A file nested deeper than this is not ours and is treated as corrupt: writing it back would
// recurse once per level (a deep enough file overflows the stack) and, indented, grow with the
// square of its depth.
constexpr std::size_t kMaxDepth = 64;

// The whole file as bytes; nothing with errno set when it could not be read.
std::optional<std::string> readBytes(const std::filesystem::path& file) {
    // Non-blocking, so that a FIFO at the file's place cannot hang the caller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

Loaded load(const std::filesystem::path& file) {
    const auto bytes = readBytes(file);
    if (!bytes) return Loaded{errno == ENOENT ? Loaded::State::Absent : Loaded::State::Unreadable};
    json parsed = json::parse(std::string_view(*bytes), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || jsonNestsDeeperThan(parsed, kMaxDepth))
        return Loaded{Loaded::State::Corrupt};
    return Loaded{Loaded::State::Object, std::move(parsed)};
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A settings file that is not a JSON object, given a second name no other file has before it
// is replaced, and the name taken back when the replacement fails.
class KeptAside {
public:
    // A hard link, so the file stays in place meanwhile; where the file system has none, the
    // file is renamed (and put back on failure). False with errno set when neither worked.
    bool keep(const std::filesystem::path& file) {
        const std::string base = file.string() + ".corrupt-" + utcStamp();
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = attempt == 0 ? base : base + "-" + std::to_string(attempt);
            if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            if (errno == EEXIST) continue;
            if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV) return false;
            struct stat info {};
            if (::lstat(name_.c_str(), &info) == 0) continue;
            renamed_ = ::rename(file.c_str(), name_.c_str()) == 0;
            return renamed_;
        }
        errno = EEXIST;
        return false;
    }
    // The replacement failed: the file is as it was, under its one name.
    void undo(const std::filesystem::path& file) {
        if (renamed_)
            ::rename(name_.c_str(), file.c_str());
        else
            ::unlink(name_.c_str());
    }

private:
    std::string name_;
    bool renamed_ = false;
};

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path SettingsFile::defaultPath() {
    return XdgDirs::configHome() / "glucolamp" / "settings.json";
}

std::optional<std::string> SettingsFile::string(const std::string& key) {
    const Loaded loaded = load(file_);
    const auto it = loaded.object.find(key);
    if (it == loaded.object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> SettingsFile::boolean(const std::string& key) {
    const Loaded loaded = load(file_);
    const auto it = loaded.object.find(key);
    if (it == loaded.object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<double> SettingsFile::number(const std::string& key) {
    const Loaded loaded = load(file_);
    const auto it = loaded.object.find(key);
    if (it == loaded.object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

bool SettingsFile::setString(const std::string& key, const std::string& value) {
    return write(key, value);
}

bool SettingsFile::setBoolean(const std::string& key, bool value) {
    return write(key, value);
}

template <class T>
bool SettingsFile::write(const std::string& key, const T& value) {
    std::lock_guard lock(writing_);
    Loaded loaded = load(file_);
    // Writing over a file we could not read would lose what it holds.
    if (loaded.state == Loaded::State::Unreadable) return false;
    // The same value again (a sign-in with the same e-mail, a switch set as it is): the file
    // stays as it is, unwritten.
    if (loaded.state == Loaded::State::Object) {
        const auto it = loaded.object.find(key);
        if (it != loaded.object.end() && *it == json(value)) return true;
    }
    loaded.object[key] = value;
    std::string text;
    try {
        text = loaded.object.dump(2) + "\n";
    } catch (const json::exception&) {
        return false;  // a string that is not UTF-8 has no JSON form
    }
    const std::filesystem::path folder = file_.parent_path();
    if (!folder.empty() && AtomicFile::createFolders(folder, 0700)) return false;
    KeptAside aside;
    const bool corrupt = loaded.state == Loaded::State::Corrupt;
    if (corrupt && !aside.keep(file_)) return false;
    if (!AtomicFile::replace(file_, text, 0600)) return true;
    if (corrupt) aside.undo(file_);
    return false;
}

}  // namespace glucolamp
