#include "alerts/AlertRules.h"

#include <string_view>

#include "reading/StatusWords.h"

namespace glucolamp {
namespace {

constexpr const char* kLowKey = "low";
constexpr double kLowRepeatMinutes = 30;

struct ChangedStatusRow {
    std::string_view status;
    bool restartsLowClock;
    const char* title;
    bool urgent;  // critical, with the urgent sound, acknowledgeable
};

// A status that differs from the previous check's, by whole-string equality; the first match
// applies. Entering a low state restarts the "low" clock, so the first repeat comes no sooner
// than a full interval after the announcement. Only the urgent low is critical, so that it stays
// on screen until it is seen, and has a sound of its own.
constexpr ChangedStatusRow kChangedStatus[] = {
    {words::kUrgentLow, true, "⚠️ Срочно: сахар очень низкий", true},
    {words::kLow, true, "Сахар низкий", false},
    {words::kVeryHigh, false, "Сахар очень высокий", false},
    {words::kHigh, false, "Сахар высокий", false},
};
constexpr const char* kBackToNormal = "Сахар вернулся в норму";
constexpr const char* kStillUrgentLow = "⚠️ Сахар всё ещё очень низкий";
constexpr const char* kStillLow = "Сахар всё ещё низкий";

struct TrendRow {
    std::string_view trend;
    const char* key;
    double minutes;
    const char* title;
};

constexpr TrendRow kTrends[] = {
    {words::kFallingFast, "fall", 20, "Сахар быстро падает"},
    {words::kRisingFast, "rise", 20, "Сахар быстро растёт"},
};

Notification ordinary(const char* title, const std::string& phrase) {
    return Notification{title, phrase, Urgency::Normal, AlertSound::Ordinary, false};
}

// Texts arrive here in canonical form; the previous status is absent before the first check.
void statusRules(const std::string& status, const std::optional<std::string>& previous, bool low,
                 const std::string& phrase, AlertEffects& effects) {
    if (previous == status) {
        if (!low || !effects.due(kLowKey, kLowRepeatMinutes)) return;
        if (status == words::kUrgentLow)
            effects.notify(Notification{kStillUrgentLow, phrase, Urgency::Normal, AlertSound::Urgent, true});
        else
            effects.notify(ordinary(kStillLow, phrase));
        return;
    }
    for (const auto& row : kChangedStatus) {
        if (status != row.status) continue;
        if (row.restartsLowClock) effects.due(kLowKey, 0);
        effects.notify(row.urgent ? Notification{row.title, phrase, Urgency::Critical, AlertSound::Urgent, true}
                                  : ordinary(row.title, phrase));
        return;
    }
    if (status == words::kNormal && previous && contains(*previous, words::kLow))
        effects.notify(ordinary(kBackToNormal, phrase));
}

void trendRules(const std::string& trend, const std::string& phrase, AlertEffects& effects) {
    for (const auto& row : kTrends) {
        if (trend != row.trend) continue;
        if (effects.due(row.key, row.minutes)) effects.notify(ordinary(row.title, phrase));
        return;
    }
}

}  // namespace

void runAlertRules(const Reading& data, std::optional<std::string>& prevStatus, std::optional<std::string>& prevTrend,
                   AlertEffects& effects) {
    const std::string rawStatus = data.status;
    const std::string rawTrend = data.trend;
    const std::string phrase = data.phrase;
    const std::string status = canonical(rawStatus);

    if (status.empty() || status == words::kNoData) {
        prevStatus = rawStatus;
        return;
    }
    const bool low = contains(status, words::kLow);
    const bool high = contains(status, words::kHigh);
    const auto canonicalOrNothing = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string>(canonical(*text)) : std::nullopt;
    };

    statusRules(status, canonicalOrNothing(prevStatus), low, phrase, effects);
    const std::string trend = canonical(rawTrend);
    if (!low && !high && canonicalOrNothing(prevTrend) != trend) trendRules(trend, phrase, effects);

    // Remembered as sent; compared in canonical form.
    prevStatus = rawStatus;
    prevTrend = rawTrend;
}

}  // namespace glucolamp
