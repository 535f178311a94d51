#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "chart/History.h"
#include "net/ServiceClient.h"

// Loading the chart's history.
namespace glucolamp {
namespace {

// What a finished load hands back to the main thread.
struct HistoryLoad {
    std::int64_t hours = 0;
    bool answered = false;
    std::int64_t status = 0;
    std::vector<HistoryPoint> points;
};

void applyHistory(Chart& chart, HistoryLoad load) {
    // The user picked another range meanwhile: this answer is for a range no longer shown.
    if (chart.hours() != load.hours) return;
    chart.setMessage(load.answered ? "Нет данных за этот период" : "Нет связи с сервером");
    if (load.points.empty())
        chart.setPoints(std::nullopt);
    else
        chart.setPoints(std::move(load.points));
    chart.requestRedraw();
}

}  // namespace

void App::loadHistory() {
    const std::int64_t hours = chart_.hours();
    workThenApply(
        [hours](App& app) {
            const ServiceClient::Result result = app.net_.request("/api/v1/history?hours=" + std::to_string(hours));
            HistoryLoad load{hours, result.has_value(), result ? result->status : 0, {}};
            if (result) load.points = historyFromAnswer(result->status, result->body);
            return load;
        },
        [](App& app, HistoryLoad load) { applyHistory(app.chart_, std::move(load)); });
}

}  // namespace glucolamp
