/*
 * Draws the app against a fake platform and compares the status item with the floating badge,
 * which must agree on text, tooltip and colour decision. Each table row delivers an answer with
 * the clock set back by the row's age, restores the clock and polls again without an answer, so
 * the figures compared belong to a reading that was held, not one just received. The menu's first
 * row serves as the reference for both tooltips. A separate test looks at the first draw, before
 * an answer has been handled.
 */
#include <gtest/gtest.h>

#include "app/App.h"
#include "fake/FakePlatform.h"
#include "support/Deliver.h"

namespace glucolamp {
namespace {

const Font kTitleFont{Font::Family::MonospacedDigits, 13, Font::Weight::Medium};
const Color kWhite = Color::named(Color::Name::TextOnPlate);

struct RenderCase {
    const char* name;
    const char* answer;  // the service's answer to the last good poll
    // Seconds since the last good answer when the display is drawn; 181 is just over three
    // minutes, 10 is well within them.
    double sinceLastOk;
    std::string title;
    Color::Name titleColor;
    Color panelBackground;
    Color panelText;
};
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class Render : public ::testing::TestWithParam<RenderCase> {
protected:
    Render() { fake.settings.setToken("t0ken"); }
    // The state in words as the App says it in the menu's first row.
    std::string statusRow() {
        app->rebuildMenu();
        return fake.menu.items.at(0).title;
    }
    fake::FakePlatform fake;
    std::shared_ptr<App> app = App::create(fake.platform);
};

// The status item and the badge show the same text, coloured by one decision, with the tooltip on both.
TEST_P(Render, TitleTooltipAndBadgeFromOneState) {
    const auto& c = GetParam();
    const Time now = fake.clock.now();
    fake.clock.set(now - c.sinceLastOk);
    test::deliver(fake, *app, c.answer);
    fake.clock.set(now);
    // The clock alone draws nothing: this poll makes the app draw with the reading's new age, and
    // its silence leaves the delivered answer in place.
    test::pollWith(fake, *app, test::silence());  // drawn again, the reading held
    EXPECT_EQ(fake.item.title, c.title);
    EXPECT_EQ(fake.item.style, (TextStyle{kTitleFont, Color::named(c.titleColor)}));
    EXPECT_EQ(fake.item.tooltip, statusRow());
    EXPECT_EQ(fake.badgeWindow.label, c.title);
    EXPECT_EQ(fake.badgeWindow.labelColor, c.panelText);
    EXPECT_EQ(fake.badgeWindow.background, c.panelBackground);
    EXPECT_EQ(fake.badgeWindow.tooltip, statusRow());
}

// Age outranks status: at 181 seconds a low value of 3.1 is grey, not red. The value is shown with
// one decimal and a comma, so 5.43 becomes 5,4 and 6 becomes 6,0. Only the normal row has a badge
// text that is not white.
INSTANTIATE_TEST_SUITE_P(
    Table, Render,
    ::testing::Values(RenderCase{"LowButOutOfDate", R"({"value":"3.1","status":"низкий"})", 181, "3,1",
                                 Color::Name::SecondaryText, Color::srgb(0.22, 0.25, 0.32, 0.92), kWhite},
                      RenderCase{"UrgentLow", R"({"value":"2.9","status":"срочно низкий"})", 10, "2,9",
                                 Color::Name::Low, Color::srgb(0.73, 0.11, 0.11, 0.95), kWhite},
                      RenderCase{"VeryHigh", R"({"value":"15.2","status":"очень высокий"})", 10, "15,2",
                                 Color::Name::High, Color::srgb(0.71, 0.33, 0.04, 0.95), kWhite},
                      RenderCase{"Normal", R"({"value":"5.43","arrow":"→","status":"норма"})", 10, "5,4→",
                                 Color::Name::Text, Color::srgb(0.12, 0.16, 0.23, 0.92),
                                 Color::srgb(0.29, 0.87, 0.5, 1)},
                      RenderCase{"NoDataShowsTheValueGrey", R"({"value":"6","status":"нет данных"})", 10, "6,0",
                                 Color::Name::SecondaryText, Color::srgb(0.22, 0.25, 0.32, 0.92), kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderLaunch, TheFirstDrawIsAGreyDashSayingConnecting) {
    fake::FakePlatform fake;
    // Without a stored token there would be no poll to wait for, and so no connecting state to
    // show.
    fake.settings.setToken("t0ken");
    auto app = App::create(fake.platform);
    app->start();  // the first poll is still on its way
    EXPECT_EQ(fake.item.title, "—");
    EXPECT_EQ(fake.item.style.color, Color::named(Color::Name::SecondaryText));
    EXPECT_EQ(fake.item.tooltip, "Glucolamp: подключение…");
    EXPECT_EQ(fake.badgeWindow.label, "—");
    EXPECT_EQ(fake.badgeWindow.background, Color::srgb(0.22, 0.25, 0.32, 0.92));
    EXPECT_EQ(fake.badgeWindow.labelColor, kWhite);
    EXPECT_EQ(fake.badgeWindow.tooltip, "Glucolamp: подключение…");
}

}  // namespace
}  // namespace glucolamp
