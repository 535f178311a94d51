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
    Urgency urgency;
};

// A status that differs from the previous check's, by whole-string equality; the first match
// applies. Entering a low state restarts the "low" clock, so the first repeat comes no sooner
// than a full interval after the announcement. Only the urgent low is critical, so that it stays
// on screen until it is seen.
constexpr ChangedStatusRow kChangedStatus[] = {
    {words::kUrgentLow, true, "⚠️ Срочно: сахар очень низкий", Urgency::Critical},
    {words::kLow, true, "Сахар низкий", Urgency::Normal},
    {words::kVeryHigh, false, "Сахар очень высокий", Urgency::Normal},
    {words::kHigh, false, "Сахар высокий", Urgency::Normal},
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

// Texts arrive here in canonical form; the previous status is absent before the first check.
void statusRules(const std::string& status, const std::optional<std::string>& previous, bool low,
                 const std::string& phrase, AlertEffects& effects) {
    if (previous == status) {
        if (low && effects.due(kLowKey, kLowRepeatMinutes))
            effects.notify(status == words::kUrgentLow ? kStillUrgentLow : kStillLow, phrase, Urgency::Normal);
        return;
    }
    for (const auto& row : kChangedStatus) {
        if (status != row.status) continue;
        if (row.restartsLowClock) effects.due(kLowKey, 0);
        effects.notify(row.title, phrase, row.urgency);
        return;
    }
    if (status == words::kNormal && previous && contains(*previous, words::kLow))
        effects.notify(kBackToNormal, phrase, Urgency::Normal);
}

void trendRules(const std::string& trend, const std::string& phrase, AlertEffects& effects) {
    for (const auto& row : kTrends) {
        if (trend != row.trend) continue;
        if (effects.due(row.key, row.minutes)) effects.notify(row.title, phrase, Urgency::Normal);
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
