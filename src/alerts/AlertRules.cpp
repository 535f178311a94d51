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
};

// A status that differs from the previous check's, by whole-string equality; the first match
// applies. Entering a low state restarts the "low" clock, so the first repeat comes no sooner
// than a full interval after the announcement.
constexpr ChangedStatusRow kChangedStatus[] = {
    {words::kUrgentLow, true, "⚠️ Срочно: сахар очень низкий"},
    {words::kLow, true, "Сахар низкий"},
    {words::kVeryHigh, false, "Сахар очень высокий"},
    {words::kHigh, false, "Сахар высокий"},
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

void statusRules(const std::string& status, const std::optional<std::string>& prevStatus, bool low,
                 const std::string& phrase, AlertEffects& effects) {
    const bool same = prevStatus && sameText(*prevStatus, status);
    if (same) {
        if (low && effects.due(kLowKey, kLowRepeatMinutes))
            effects.notify(sameText(status, words::kUrgentLow) ? kStillUrgentLow : kStillLow, phrase);
        return;
    }
    for (const auto& row : kChangedStatus) {
        if (!sameText(status, row.status)) continue;
        if (row.restartsLowClock) effects.due(kLowKey, 0);
        effects.notify(row.title, phrase);
        return;
    }
    if (sameText(status, words::kNormal) && prevStatus && containsText(*prevStatus, words::kLow))
        effects.notify(kBackToNormal, phrase);
}

void trendRules(const std::string& trend, const std::string& phrase, AlertEffects& effects) {
    for (const auto& row : kTrends) {
        if (!sameText(trend, row.trend)) continue;
        if (effects.due(row.key, row.minutes)) effects.notify(row.title, phrase);
        return;
    }
}

}  // namespace

void runAlertRules(const Reading& data, std::optional<std::string>& prevStatus, std::optional<std::string>& prevTrend,
                   AlertEffects& effects) {
    const std::string status = field(data, "status");
    const std::string trend = field(data, "trend");
    const std::string phrase = field(data, "phrase");

    if (status.empty() || sameText(status, words::kNoData)) {
        prevStatus = status;
        return;
    }
    const bool low = containsText(status, words::kLow);
    const bool high = containsText(status, words::kHigh);

    statusRules(status, prevStatus, low, phrase, effects);
    const bool trendChanged = !prevTrend || !sameText(*prevTrend, trend);
    if (!low && !high && trendChanged) trendRules(trend, phrase, effects);

    prevStatus = status;
    prevTrend = trend;
}

}  // namespace glucolamp
