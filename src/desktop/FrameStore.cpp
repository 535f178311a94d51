/*
 * Keeps window frames by name in one JSON object on disk, with no copy in memory: loading and
 * saving both read the file anew. load() is loadSaved() without the flag, and loadSaved() checks
 * an entry's types and ranges before handing it out. save() changes one entry and writes the whole
 * object back.
 */
#include "desktop/FrameStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <string_view>

#include "linux/AtomicFile.h"
#include "linux/XdgDirs.h"

namespace glucolamp {

namespace {

// A missing file, a parse error and a top-level array all give an empty object, so callers need no
// separate error path.
QJsonObject readAll(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    return doc.isObject() ? doc.object() : QJsonObject{};
}

}  // namespace

FrameStore::FrameStore(std::filesystem::path file) : file_(std::move(file)) {}

// Beside the settings file, by the same rules (never a relative folder, even without HOME).
std::filesystem::path FrameStore::defaultPath() {
    return XdgDirs::configHome() / "glucolamp" / "frames.json";
}

std::optional<Rect> FrameStore::load(const std::string& name) const {
    const std::optional<SavedFrame> saved = loadSaved(name);
    if (!saved) return std::nullopt;
    return saved->frame;
}

std::optional<SavedFrame> FrameStore::loadSaved(const std::string& name) const {
    const QJsonValue entry = readAll(file_).value(QString::fromStdString(name));
    if (!entry.isObject()) return std::nullopt;
    const QJsonObject o = entry.toObject();
    for (const char* key : {"x", "y", "width", "height"})
        if (!o.value(QLatin1String(key)).isDouble()) return std::nullopt;
    const Rect r{o.value("x").toDouble(), o.value("y").toDouble(), o.value("width").toDouble(),
                 o.value("height").toDouble()};
    // A negative origin is valid, as for a screen left of the primary one, but a width or height
    // of 0 makes the entry count as not saved.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !(r.width > 0) || !(r.height > 0) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return std::nullopt;
    const QJsonValue byUser = o.value("placedByUser");
    // Only a real JSON false gives false; a flag of another type, such as 0 or "false", counts as
    // true.
    return SavedFrame{r, !byUser.isBool() || byUser.toBool()};
}

bool FrameStore::save(const std::string& name, const Rect& frame, bool placedByUser) {
    // Read first so that the entries under other names survive the rewrite; an entry under the
    // same name is replaced.
    QJsonObject all = readAll(file_);
    all.insert(QString::fromStdString(name), QJsonObject{{"x", frame.x},
                                                         {"y", frame.y},
                                                         {"width", frame.width},
                                                         {"height", frame.height},
                                                         {"placedByUser", placedByUser}});
    const QByteArray text = QJsonDocument(all).toJson(QJsonDocument::Indented);
    const std::filesystem::path folder = file_.parent_path();
    // Both AtomicFile calls yield a value that tests true on failure, hence the negation below. A
    // bare file name has no parent folder to create.
    if (!folder.empty() && AtomicFile::createFolders(folder, 0700)) return false;
    return !AtomicFile::replace(file_, std::string_view(text.constData(), static_cast<std::size_t>(text.size())), 0600);
}

}  // namespace glucolamp
