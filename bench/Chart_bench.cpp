// The chart's cost per point: drawing a day of history into the recording canvas, and reading
// the service's history answer. Both should grow linearly with the number of points.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/ChartPainter.h"
#include "chart/History.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeCanvas.h"

namespace glucolamp {
namespace {

constexpr Time kNow = 1710502620;

// n readings evenly over the last 24 hours, a slow wave through all three bands.
std::vector<HistoryPoint> dayOf(std::int64_t n) {
    std::vector<HistoryPoint> points;
    const double step = 24 * 3600.0 / static_cast<double>(n);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = kNow - 24 * 3600 + static_cast<double>(i + 1) * step;
        points.push_back({t, 7 + 5 * std::sin(static_cast<double>(i) / 40)});
    }
    return points;
}

void appendNumber(std::string& out, double v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    out.append(text, result.ptr);
}

std::string bodyOf(const std::vector<HistoryPoint>& points) {
    std::string body = R"({"hours": 24, "points": [)";
    for (std::size_t i = 0; i < points.size(); ++i) {
        body.append(i ? ", [" : "[");
        appendNumber(body, points[i].time);
        body.append(", ");
        appendNumber(body, points[i].value);
        body.append("]");
    }
    body.append("]}");
    return body;
}

void drawChart(benchmark::State& state) {
    Chart chart;
    ChartPainter painter(chart);
    chart.setHours(24);
    chart.setPoints(dayOf(state.range(0)));
    fake::FakeCanvas canvas;
    fake::FakeCalendar calendar(3 * 3600);
    for (auto _ : state) {
        canvas.ops.clear();
        painter.draw(canvas, kNow, calendar);
        benchmark::DoNotOptimize(canvas.ops.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(drawChart)->Arg(288)->Arg(720)->Arg(1440)->Arg(2880)->Complexity(benchmark::oN);

void parseHistory(benchmark::State& state) {
    const std::string body = bodyOf(dayOf(state.range(0)));
    for (auto _ : state) {
        auto points = historyFromBody(body);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(parseHistory)->Arg(288)->Arg(720)->Arg(1440)->Arg(2880)->Complexity(benchmark::oN);

}  // namespace
}  // namespace glucolamp

BENCHMARK_MAIN();
