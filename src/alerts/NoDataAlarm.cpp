/*
 * Turns a start time and a raised flag into one notification per wait: measurementArrived restarts
 * both, while check starts the wait, clears it on sign-out or tests it.
 */
#include "alerts/NoDataAlarm.h"

#include <cmath>
#include <string>

#include "reading/Reading.h"
#include "reading/StatusTexts.h"

namespace glucolamp {
namespace {

constexpr const char* kTitlePrefix = "Нет новых данных ";
constexpr const char* kTitleUnit = " мин";
constexpr const char* kNoAnswer = "Нет связи с сервером";
constexpr const char* kNoMeasurements = "Сервер не получает новых измерений";

}  // namespace

void NoDataAlarm::measurementArrived(Time now) {
    waitingSince_ = now;
    raised_ = false;
}

std::optional<Notification> NoDataAlarm::check(bool signedIn, bool serviceAnswers, double minutes, Time now) {
    if (!signedIn) {
        waitingSince_.reset();
        raised_ = false;
        return std::nullopt;
    }
    if (!waitingSince_ || now < *waitingSince_) {
        // raised_ keeps its value here, so a clock set back after the alarm does not raise it a
        // second time.
        waitingSince_ = now;  // the first check while signed in, or a clock set back
        return std::nullopt;
    }
    if (raised_ || minutes <= 0 || now - *waitingSince_ < minutes * 60) return std::nullopt;
    raised_ = true;
    // A whole 20 goes through numberText, while 7.5 differs from its floor and takes
    // oneDecimalWithComma.
    const std::string shown = std::floor(minutes) == minutes ? numberText(minutes) : oneDecimalWithComma(minutes);
    return Notification{kTitlePrefix + shown + kTitleUnit, serviceAnswers ? kNoMeasurements : kNoAnswer};
}

}  // namespace glucolamp
