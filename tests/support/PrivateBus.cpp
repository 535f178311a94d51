/*
 * Starts a message bus daemon with its configuration and socket in a temporary directory, and
 * takes its address from the line it prints.
 */
#include "PrivateBus.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace glucolamp::test {

PrivateBus::PrivateBus() {
    char pattern[] = "/tmp/glucolamp-bus.XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::string config = dir_ + "/bus.conf";
    // The stream is a temporary that closes at the end of this statement, so the file is written
    // out before the daemon reads it. The policy lets any client own any name.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir="
                          << dir_
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    // With --nofork the daemon stays the process that was started, so the SIGTERM from
    // ChildWithLine reaches it; --print-address=1 sends the address to standard output, where
    // firstLine() picks it up.
    daemon_ = std::make_unique<ChildWithLine>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"});
    address_ = daemon_->firstLine();
}

PrivateBus::~PrivateBus() {
    daemon_.reset();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

}  // namespace glucolamp::test
