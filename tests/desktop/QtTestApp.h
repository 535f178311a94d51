#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QStyle>
#include <cstdlib>
#include <functional>
#include <string>

namespace glucolamp::test {

// The one QApplication of a desktop test program, made on first use: offscreen, under a
// Russian locale (as a user's session would set it), with the Fusion style, its standard light
// palette and DejaVu Sans, so that renderings do not depend on the machine's desktop settings.
inline QApplication& qtApp() {
    static QApplication* app = [] {
        // The offscreen platform, with the screen a test run may give it ("offscreen:configfile=…").
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (!platform || std::string(platform).rfind("offscreen", 0) != 0) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LANG", "ru_RU.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_NUMERIC");
        static int argc = 1;
        static char name[] = "test_desktop";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QApplication::setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *app;
}

// Runs the event loop until the condition holds, for at most a few seconds (a bound for a
// broken case, not a wait: the condition normally holds within a few turns of the loop).
inline bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Where tests leave images for a person to look at: $GLUCOLAMP_ARTIFACTS or build/artifacts.
inline std::string artifactsDir() {
    const char* env = std::getenv("GLUCOLAMP_ARTIFACTS");
    const std::string dir = env && *env ? env : std::string(GLUCOLAMP_BINARY_DIR) + "/artifacts";
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

}  // namespace glucolamp::test
