#include "HungBusPeer.h"

namespace glucolamp::test {

HungBusPeer::HungBusPeer(const std::string& busName, const std::string& busAddress) {
    // No main loop ever runs: messages to the name pile up unread until SIGTERM ends it.
    const std::string script =
        "import dbus, dbus.bus, signal, sys\n"
        "bus = dbus.bus.BusConnection(sys.argv[2]) if sys.argv[2] else dbus.SessionBus()\n"
        "bus.request_name(sys.argv[1], dbus.bus.NAME_FLAG_DO_NOT_QUEUE)\n"
        "print('ready' if bus.get_name_owner(sys.argv[1]) == bus.get_unique_name() else 'name taken', flush=True)\n"
        "signal.pause()\n";
    process_ = std::make_unique<ChildWithLine>(
        std::vector<std::string>{"/usr/bin/python3", "-c", script, busName, busAddress});
}

HungBusPeer::~HungBusPeer() = default;

}  // namespace glucolamp::test
