#include "app/App.h"

// The status menu and its commands.
namespace glucolamp {

void App::menuNeedsUpdate() {}
void App::add(const std::string&, Command, bool, bool) {}
void App::toggleNotify() {}
void App::togglePanel() {}
void App::toggleLock() {}
void App::refresh() {}
void App::openCabinet() {}
void App::quit() {}
void App::toggleLogin() {}

}  // namespace glucolamp
