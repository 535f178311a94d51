#include "linux/QuitSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <optional>
#include <thread>

#include "desktop/QtTestApp.h"

namespace glucolamp {
namespace {

// SIGTERM, SIGINT and SIGHUP sent to the process from outside the GUI thread are each heard on
// the GUI thread, in whatever Qt event loop runs there (here a nested one).
TEST(QuitSignals, EachIsHeardOnTheGuiThreadThroughQtsEventLoop) {
    test::qtApp();
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QEventLoop loop;
        std::optional<std::thread::id> heardOn;
        const QuitSignals quit([&] {
            heardOn = std::this_thread::get_id();
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a bound for a signal never heard
        std::thread([sig] { ::kill(::getpid(), sig); }).join();
        loop.exec();
        EXPECT_EQ(heardOn, std::this_thread::get_id());
    }
}

}  // namespace
}  // namespace glucolamp
