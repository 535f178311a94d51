#pragma once

#include <optional>
#include <string>

#include "platform/BadgeWindow.h"

namespace glucolamp {

// The badge's window on a machine where nothing is drawn. It keeps what the badge's logic
// reads back (frame, visibility, label, movability) so that logic runs unchanged.
// Supports: frame, label and its width (an estimate from the number of characters).
// Does not: draw, save frames between runs (there is no screen to place it on), report a screen.
class HeadlessBadgeWindow : public BadgeWindow {
public:
    void create(const BadgeWindowStyle& style) override;
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    void setMovable(bool movable) override { movable_ = movable; }
    void setLabel(const std::string& text, const Color&) override { label_ = text; }
    double labelWidth() const override;
    void setBackground(const Color&) override {}
    void setTooltip(const std::string&) override {}
    std::optional<SavedFrame> savedFrame(const std::string&) override { return std::nullopt; }
    void saveFrameAs(const std::string&) override {}
    void setPlacedByUser(bool) override {}
    std::vector<ScreenArea> screens() const override { return {}; }

    bool visible() const { return visible_; }
    bool movable() const { return movable_; }
    const std::string& label() const { return label_; }

private:
    Rect frame_;
    bool visible_ = false;
    bool movable_ = true;
    std::string label_;
    double fontSize_ = 13;
};

}  // namespace glucolamp
