// The GUI thread's longest stall while a sign-in request is held by the service: the desktop
// application's parts (the Qt event loop, the sign-in dialog, the badge, the menu, the tray item)
// over the real Linux services (curl, the keyring, the settings file), as main.cpp wires them,
// against the sample service on loopback, which holds each answer to the sign-in for the given
// time. A 5 ms timer on the same loop records how late each of its ticks comes. Meanwhile the
// menu is rebuilt every second, the badge clicked every 3 s (a rebuild and a pop-up) and a poll
// asked for every 10 s, on top of the App's own polls and redraws.
// For comparison, the dialog open without a request for half a hold; then two sign-ins, typed
// into the dialog and sent with its button: the first cancelled halfway through the hold, the
// second answered at its end. Each stall is also given without the time the GUI thread spent
// runnable but waiting for a CPU, which on a loaded machine is other programs' time. Reports; asserts nothing. The goal
// is under 50 ms. Usage, inside a private session (for the keyring):
//   bash tools/session.sh build/release/bench/desktop/glucolamp-signin-stall [hold seconds, default 10]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "desktop/DesktopFrontEnd.h"
#include "desktop/QtMainQueue.h"
#include "desktop/SignInWindow.h"
#include "linux/LinuxServices.h"
#include "support/SampleService.h"

namespace glucolamp {
namespace {

constexpr int kTickMs = 5;
constexpr const char* kToken = "bench-signin-token";

// What the kernel counted for the calling thread so far (/proc/thread-self/schedstat), in µs:
// time on a CPU, and time runnable but waiting for one.
struct ThreadTimes {
    qint64 runningUs = 0;
    qint64 waitingUs = 0;
};
ThreadTimes threadTimes() {
    ThreadTimes times;
    if (std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
        long long running = 0, waiting = 0;
        if (std::fscanf(file, "%lld %lld", &running, &waiting) == 2) times = {running / 1000, waiting / 1000};
        std::fclose(file);
    }
    return times;
}

// How late each tick of a 5 ms timer comes, with the time it came and how much of the lateness
// the thread spent waiting for a CPU (on a loaded machine, other programs' time, not ours).
class StallProbe {
public:
    StallProbe() {
        clock_.start();
        lastTimes_ = threadTimes();
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed() / 1000;
            const ThreadTimes times = threadTimes();
            const qint64 late = std::max<qint64>(0, now - last_ - kTickMs * 1000);
            const qint64 waited = times.waitingUs - lastTimes_.waitingUs;
            ticks_.push_back({now, late, std::max<qint64>(0, late - waited)});
            last_ = now;
            lastTimes_ = times;
        });
        timer_.start(kTickMs);
    }
    qint64 nowUs() const { return clock_.nsecsElapsed() / 1000; }

    // The lateness of the ticks that came in [fromUs, toUs]: longest, 99th percentile, median;
    // and the longest once the time spent waiting for a CPU is taken out.
    void report(const char* what, qint64 fromUs, qint64 toUs) const {
        std::vector<qint64> late;
        qint64 ownWorst = 0;
        qint64 worst = -1, worstAt = 0;
        for (const auto& tick : ticks_) {
            if (tick.atUs < fromUs || tick.atUs > toUs) continue;
            late.push_back(tick.lateUs);
            ownWorst = std::max(ownWorst, tick.lateButForCpuUs);
            if (tick.lateUs > worst) {
                worst = tick.lateUs;
                worstAt = tick.atUs - fromUs;
            }
        }
        std::sort(late.begin(), late.end());
        const auto at = [&](double q) {
            return late.empty() ? 0.0
                                : static_cast<double>(late[static_cast<std::size_t>(q * (late.size() - 1))]) / 1000;
        };
        std::printf(
            "%s (%.1f s, %zu ticks of %d ms):\n  longest stall %.1f ms, %.2f s in (99th percentile %.1f ms, median "
            "%.1f ms); without the time spent waiting for a CPU: %.1f ms\n",
            what, static_cast<double>(toUs - fromUs) / 1e6, late.size(), kTickMs, at(1.0),
            static_cast<double>(worstAt) / 1e6, at(0.99), at(0.5), static_cast<double>(ownWorst) / 1000);
    }

private:
    struct Tick {
        qint64 atUs;
        qint64 lateUs;
        qint64 lateButForCpuUs;
    };
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    ThreadTimes lastTimes_;
    std::vector<Tick> ticks_;
};

// The dialog's window while it is on screen.
SignInWindow* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SignInWindow*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

// Runs `then` once `condition` holds, checking every 20 ms.
void when(std::function<bool()> condition, std::function<void()> then) {
    auto* check = new QTimer;
    QObject::connect(check, &QTimer::timeout, [check, condition = std::move(condition), then = std::move(then)] {
        if (!condition()) return;
        check->stop();
        check->deleteLater();
        then();
    });
    check->start(20);
}

int run(int holdSeconds) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char folder[] = "/tmp/glucolamp-signin-stall.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);

    static int argc = 1;
    static char name[] = "glucolamp-signin-stall";
    static char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    test::SampleService service;  // also points curl at its certificate authority
    service.acceptToken(kToken);
    const std::string answer = std::string(R"({"token":")") + kToken + "\"}";
    service.script("/api/v1/auth/login", {test::ScriptedAnswer{200, answer, holdSeconds * 1000},
                                          test::ScriptedAnswer{200, answer, holdSeconds * 1000}});

    QtMainQueue mainQueue;
    LinuxServices services;
    {
        Settings settings(services.settings, services.secrets);
        settings.setUrl(service.url());
        settings.setToken("");  // signed out: the start opens the dialog
    }
    DesktopFrontEnd desktop(mainQueue, services);
    App* app = &desktop.app();

    StallProbe probe;
    std::vector<std::unique_ptr<QTimer>> user;
    const auto every = [&](int ms, std::function<void()> act) {
        auto timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, std::move(act));
        timer->start(ms);
        user.push_back(std::move(timer));
    };
    every(1000, [&] { app->rebuildMenu(); });
    every(3000, [&] {
        app->badge().mouseDown();
        app->badge().mouseUp();
    });
    every(10000, [&] { app->refresh(); });

    const auto signIn = [](SignInWindow& window) {
        window.emailField().setText(QStringLiteral("demo@glucolamp.org"));
        window.passwordField().setText(QStringLiteral("glucolamp"));
        window.signInButton().click();
    };
    qint64 openFrom = 0, openTo = 0, firstFrom = 0, firstTo = 0, secondFrom = 0, secondTo = 0;
    // The start: no token, so the dialog, left waiting for half a hold (for comparison); then the
    // first sign-in, cancelled halfway through the hold.
    when([] { return shownDialog() != nullptr; },
         [&] {
             openFrom = probe.nowUs();
             QTimer::singleShot(holdSeconds * 500, [&] {
                 openTo = probe.nowUs();
                 signIn(*shownDialog());
                 firstFrom = probe.nowUs();
                 QTimer::singleShot(holdSeconds * 500, [&] {
                     if (SignInWindow* window = shownDialog()) window->cancelButton().click();
                     firstTo = probe.nowUs();
                     // The login action, as the menu's row runs it: the dialog again; the second
                     // sign-in, answered at the end of the hold.
                     app->perform(Command::SignIn);
                     when([] { return shownDialog() != nullptr; },
                          [&] {
                              signIn(*shownDialog());
                              secondFrom = probe.nowUs();
                              when([] { return shownDialog() == nullptr; },
                                   [&] {
                                       secondTo = probe.nowUs();
                                       // Signed in: the run ends with the first reading.
                                       when([&] { return app->state().lastError.empty(); },
                                            [] { QCoreApplication::quit(); });
                                   });
                          });
                 });
             });
         });
    mainQueue.post([&] { app->start(); });
    // A bound for a broken build: the whole run takes about two holds.
    QTimer::singleShot(holdSeconds * 5000 + 60000, [] { QCoreApplication::exit(2); });
    const int status = QApplication::exec();

    services.stopWork();
    const std::string end = app->state().lastError.empty() ? "a reading" : app->state().lastError;
    desktop.shutDown();
    if (status != 0) {
        std::printf("the sign-ins did not finish in time\n");
        std::filesystem::remove_all(folder);
        return status;
    }
    std::printf("sign-in held %d s by the service; status at the end: %s\n", holdSeconds, end.c_str());
    probe.report("GUI thread, the dialog open, no request", openFrom, openTo);
    probe.report("GUI thread, first sign-in until cancelled", firstFrom, firstTo);
    probe.report("GUI thread, second sign-in until answered", secondFrom, secondTo);
    probe.report("GUI thread, whole run", 0, probe.nowUs());
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace
}  // namespace glucolamp

int main(int argc, char** argv) {
    return glucolamp::run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
}
