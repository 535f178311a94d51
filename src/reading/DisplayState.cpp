/*
 * Turns a reading and the time of the last good answer into a display state, and a state into the
 * title's style. Age is checked before the words of the status, so an old low reading shows as
 * stale and not as low.
 */
#include "reading/DisplayState.h"

#include "reading/StatusWords.h"

namespace glucolamp {
namespace {

constexpr double kStandardFontSize = 13;

Color::Name titleColor(DisplayState state) {
    switch (state) {
        case DisplayState::Stale: return Color::Name::SecondaryText;
        case DisplayState::Low: return Color::Name::Low;
        case DisplayState::High: return Color::Name::High;
        case DisplayState::Normal: break;
    }
    return Color::Name::Text;
}

}  // namespace

DisplayState displayState(const Reading& data, Time lastOk, Time now) {
    // With lastOk at 1000, a now of 1180 is still in time and 1181 is stale.
    if (now - lastOk > kStaleAfterSeconds || data.empty()) return DisplayState::Stale;
    const std::string status = canonical(data.status);
    if (status == words::kNoData) return DisplayState::Stale;
    // Low is looked for first: a status that contains both words counts as low.
    if (contains(status, words::kLow)) return DisplayState::Low;
    if (contains(status, words::kHigh)) return DisplayState::High;
    return DisplayState::Normal;
}

TextStyle titleStyle(DisplayState state) {
    return TextStyle{Font{Font::Family::MonospacedDigits, kStandardFontSize, Font::Weight::Medium},
                     Color::named(titleColor(state))};
}

}  // namespace glucolamp
