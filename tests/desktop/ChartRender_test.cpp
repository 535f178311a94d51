/*
 * Renders the chart widget off screen with a fixed time, zone, limits and data, and compares the
 * result with a stored PNG. A case picks the palette and whether there is data, and its name is
 * also the file name of the artifact and the reference. The artifact is saved before the first
 * check, so a failed run leaves an image to look at. With GLUCOLAMP_UPDATE_REFERENCES set, the
 * render overwrites the reference before it is loaded, so that run compares the image with itself.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "chart/Chart.h"
#include "desktop/ChartWidget.h"
#include "desktop/QtTestApp.h"
#include "fake/FakeCalendar.h"
#include "fake/FakeClock.h"

namespace glucolamp {
namespace {

// A morning with a low, a fast rise over the target range and a 35-minute gap in the data.
std::vector<HistoryPoint> morning(Time now) {
    std::vector<HistoryPoint> points;
    // Counts down from 360 minutes ago to now, which puts the oldest point first.
    for (int minutes = 6 * 60; minutes >= 0; minutes -= 5) {
        // Drops the six readings from 145 to 120 minutes ago; their neighbours at 150 and 115 are
        // 35 minutes apart.
        if (minutes < 150 && minutes > 115) continue;  // the sensor was off
        const double hoursAgo = minutes / 60.0;
        // A slow sine with a narrow dip and a narrow peak. About 4.6 hours ago it falls to 2.7,
        // under the low limit of 3.9 set in render(); about 1.4 hours ago it reaches 14.7, over
        // the high limit of 10.0.
        const double value = 6.5 + 3.2 * std::sin(hoursAgo * 1.3) - 2.8 * std::exp(-std::pow(hoursAgo - 4.6, 2) * 4) +
                             5.1 * std::exp(-std::pow(hoursAgo - 1.4, 2) * 6);
        points.push_back(HistoryPoint{now - minutes * 60.0, std::round(value * 10) / 10});
    }
    return points;
}

struct Difference {
    double mean = 0;     // mean absolute difference per channel, 0 to 255
    double changed = 0;  // share of pixels where some channel differs by more than 64
};

// Walks the size of the first image, so both must have the same size; the test asserts that before
// the call. Alpha is ignored.
Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    double total = 0;
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q));
            total += dr + dg + db;
            if (std::max({dr, dg, db}) > 64) ++changed;
        }
    const double pixels = double(a.width()) * a.height();
    // Each pixel adds three channel differences: one pixel in ten that is off by 30 in red alone
    // gives 30 / (3 * 10) = 1.
    d.mean = total / (3 * pixels);
    d.changed = changed / pixels;
    return d;
}

struct RenderCase {
    const char* name;
    bool dark;
    bool withPoints;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartRender : public ::testing::TestWithParam<RenderCase> {
protected:
    void SetUp() override { test::qtApp(); }

    QPalette palette(bool dark) const {
        QPalette p = QApplication::palette();
        if (dark) {
            p.setColor(QPalette::Window, QColor(46, 47, 51));
            p.setColor(QPalette::WindowText, QColor(236, 236, 236));
            p.setColor(QPalette::Highlight, QColor(61, 129, 216));
        }
        return p;
    }

    // The chart as the menu shows it: the hosting widget painting over the menu's background.
    QImage render(const RenderCase& c) {
        fake::FakeClock clock;
        clock.set(1'800'000'000 + 17 * 60);  // 08:17 UTC, 11:17 in the calendar's zone
        fake::FakeCalendar calendar(3 * 3600);
        Chart chart;
        chart.setLow(3.9);
        chart.setHigh(10.0);
        chart.setDayMax(15.2);
        if (c.withPoints) chart.setPoints(morning(clock.now()));
        // Declared after the chart, clock and calendar, so it is destroyed before them.
        ChartWidget widget(chart, clock, calendar);
        widget.setPalette(palette(c.dark));
        QImage image(widget.size(), QImage::Format_RGB32);
        // DrawChildren without DrawWindowBackground leaves the widget's own background out, so the
        // fill has to supply it.
        image.fill(palette(c.dark).color(QPalette::Window));
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

TEST_P(ChartRender, LooksAsItsReferenceImage) {
    const RenderCase c = GetParam();
    const QImage image = render(c);
    const std::string file = std::string(c.name) + ".png";
    image.save(QString::fromStdString(test::artifactsDir() + "/" + file));
    const QString reference = QString::fromStdString(std::string(GLUCOLAMP_SOURCE_DIR) + "/tests/desktop/data/" + file);
    if (std::getenv("GLUCOLAMP_UPDATE_REFERENCES")) image.save(reference);
    const QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString()
                                    << "; look at the artifact and rerun with GLUCOLAMP_UPDATE_REFERENCES=1";
    ASSERT_EQ(image.size(), expected.size());
    const Difference d = compare(image, expected.convertToFormat(QImage::Format_RGB32));
    RecordProperty("mean_difference", std::to_string(d.mean));
    // Antialiasing of another FreeType differs by a little everywhere; a moved text, a missing
    // band or curve changes a whole area.
    EXPECT_LT(d.mean, 1.0) << "see " << test::artifactsDir() << "/" << file;
    // In an image of 300 by 200 pixels this would allow fewer than 240 strongly changed ones.
    EXPECT_LT(d.changed, 0.004) << "see " << test::artifactsDir() << "/" << file;
}

// Test names may not contain a dash, so the character at index 5 is replaced: "chart-light"
// becomes "chart_light".
INSTANTIATE_TEST_SUITE_P(Cases, ChartRender,
                         ::testing::Values(RenderCase{"chart-light", false, true}, RenderCase{"chart-dark", true, true},
                                           RenderCase{"chart-loading", false, false}),
                         [](const auto& info) { return std::string(info.param.name).replace(5, 1, "_"); });

}  // namespace
}  // namespace glucolamp
