#include "app/App.h"

// Creation, the start-up sequence, activation and the commands' dispatch.
namespace glucolamp {

App::App(Platform& p, CurlOptions curl)
    : platform_(p),
      settings_(p.settingsStore, p.secrets),
      net_(settings_, p.processes, p.interfaces, std::move(curl)),
      badge_(p.badgeWindow, settings_) {}

App::~App() {
    // The notifier may call from its own thread; from here on it calls nothing of ours.
    platform_.notifier.onAcknowledged(nullptr);
}

std::shared_ptr<App> App::create(Platform& platform, CurlOptions curl) {
    return std::shared_ptr<App>(new App(platform, std::move(curl)));
}

void App::start() {
    platform_.item.openMenuOnClick();

    std::weak_ptr<App> weak = weak_from_this();
    chart_.onRange = [weak](std::int64_t) {
        if (auto app = weak.lock()) app->loadHistory();
    };
    badge_.onClick = [weak] {
        if (auto app = weak.lock()) app->popUpMenuUnderBadge();
    };

    badgeOnScreen_ = false;  // the badge's window is made hidden
    placeBadge();
    platform_.notifier.onAcknowledged([weak, &main = platform_.main] {
        main.post([weak] {
            if (auto app = weak.lock()) app->urgentRepeat_.acknowledge();
        });
    });
    platform_.notifier.prepare();
    // "подключение…" until the keyring has answered: the poll reads it on the work queue.
    render();
    poll();

    platform_.main.addRepeatingTimer(30, [weak] {
        if (auto app = weak.lock()) app->poll();
    });
    platform_.main.addRepeatingTimer(15, [weak] {
        if (auto app = weak.lock()) {
            app->render();
            app->checkTimedAlarms();
        }
    });
    if (activateAfterStart_) activate();
}

void App::activate() {
    if (!badgeOnScreen_) {  // not started yet
        activateAfterStart_ = true;
        return;
    }
    activateAfterStart_ = false;
    if (signingIn_) {
        platform_.dialog.bringToFront();
        return;
    }
    // Before the keyring's first answer the menu shows "подключение…"; the answer itself opens
    // the dialog when no token is stored.
    if (state_.signedIn == false) {
        signIn();
        return;
    }
    if (*badgeOnScreen_)
        popUpMenuUnderBadge();
    else
        platform_.item.openMenu();
}

void App::perform(Command command) {
    switch (command) {
        case Command::None: break;
        case Command::ToggleNotify: toggleNotify(); break;
        case Command::ToggleBadge: toggleBadge(); break;
        case Command::ToggleLock: toggleLock(); break;
        case Command::Refresh: refresh(); break;
        case Command::OpenAccountPage: openAccountPage(); break;
        case Command::SignIn: signIn(); break;
        case Command::SignOut: signOut(); break;
        case Command::ToggleLaunchAtLogin: toggleLaunchAtLogin(); break;
        case Command::Quit: quit(); break;
    }
}

}  // namespace glucolamp
