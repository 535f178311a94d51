#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/BadgeWindow.h"
#include "platform/Types.h"

namespace glucolamp {

// Window frames saved by name in a small JSON file:
// - {"<name>": {"x", "y", "width", "height", "placedByUser"}}, "placedByUser" telling whether the
//   user put the window there;
// - written atomically (a temporary file renamed over the old one), 0600 in a folder created 0700;
// - an unreadable file or entry reads as nothing saved; saving then starts the file afresh.
class FrameStore {
public:
    explicit FrameStore(std::filesystem::path file);
    // $XDG_CONFIG_HOME/glucolamp/frames.json, or ~/.config/glucolamp/frames.json.
    static std::filesystem::path defaultPath();

    std::optional<Rect> load(const std::string& name) const;
    // The frame and whether the user placed it; an entry without the flag counts as placed by the
    // user, so it stays where it stands.
    std::optional<SavedFrame> loadSaved(const std::string& name) const;
    // False when the file could not be written; it then holds what it held before.
    bool save(const std::string& name, const Rect& frame, bool placedByUser = true);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace glucolamp
