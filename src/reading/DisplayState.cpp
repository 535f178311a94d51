#include "reading/DisplayState.h"

#include "reading/StatusWords.h"

namespace glucolamp {
namespace {

constexpr double kStandardFontSize = 13;

struct StateLook {
    Color::Name title;
    BadgeColors badge;
};

StateLook lookOf(DisplayState state) {
    const Color white = Color::named(Color::Name::TextOnPlate);
    switch (state) {
        case DisplayState::Stale: return {Color::Name::SecondaryText, {Color::srgb(0.22, 0.25, 0.32, 0.92), white}};
        case DisplayState::Low: return {Color::Name::Low, {Color::srgb(0.73, 0.11, 0.11, 0.95), white}};
        case DisplayState::High: return {Color::Name::High, {Color::srgb(0.71, 0.33, 0.04, 0.95), white}};
        case DisplayState::Normal: break;
    }
    return {Color::Name::Text, {Color::srgb(0.12, 0.16, 0.23, 0.92), Color::srgb(0.29, 0.87, 0.5, 1.0)}};
}

}  // namespace

DisplayState displayState(const Reading& data, Time lastOk, Time now) {
    if (now - lastOk > kStaleAfterSeconds || data.empty()) return DisplayState::Stale;
    const std::string status = canonical(data.status);
    if (status == words::kNoData) return DisplayState::Stale;
    if (contains(status, words::kLow)) return DisplayState::Low;
    if (contains(status, words::kHigh)) return DisplayState::High;
    return DisplayState::Normal;
}

TextStyle titleStyle(DisplayState state) {
    return TextStyle{Font{Font::Family::MonospacedDigits, kStandardFontSize, Font::Weight::Medium},
                     Color::named(lookOf(state).title)};
}

BadgeColors badgeColors(DisplayState state) {
    return lookOf(state).badge;
}

}  // namespace glucolamp
