/*
 * Runs the notification server as a child process and reads back what it recorded. The two share a
 * file in a temporary directory: the server gets its path as an argument, and received() parses it
 * afresh, one JSON object per line. Orders go the other way over the bus, each on a connection of
 * its own made by control().
 */
#include "NotificationRecorder.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <cstdarg>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace glucolamp::test {
namespace {

ReceivedNotification parse(const nlohmann::json& j) {
    ReceivedNotification n;
    n.id = j.value("id", 0u);
    n.capabilitiesAsked = j.value("capabilities_asked", 0);
    n.appName = j.value("app_name", "");
    // -1 marks a missing field, since 0 is a real value in a Notify call: it asks for a new
    // notification.
    n.replacesId = j.value("replaces_id", -1);
    n.appIcon = j.value("app_icon", "");
    n.summary = j.value("summary", "");
    n.body = j.value("body", "");
    const auto actions = j.value("actions", nlohmann::json::array());
    // An action that is no string is kept as its JSON text, so it shows up in a comparison instead
    // of throwing.
    for (const auto& a : actions) n.actions.push_back(a.is_string() ? a.get<std::string>() : a.dump());
    const auto hints = j.value("hints", nlohmann::json::object());
    for (const auto& [key, value] : hints.items())
        if (value.is_string()) n.hints[key] = value.get<std::string>();
    const auto byteHints = j.value("byte_hints", nlohmann::json::object());
    for (const auto& [key, value] : byteHints.items())
        if (value.is_number_integer()) n.byteHints[key] = value.get<int>();
    n.expireTimeout = j.value("expire_timeout", 0);
    return n;
}

}  // namespace

NotificationRecorder::NotificationRecorder(const std::string& busAddress, Options options) : busAddress_(busAddress) {
    char pattern[] = "/tmp/glucolamp-notifications.XXXXXX";
    // Without the directory no server is started and ready() stays false.
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    output_ = dir_ + "/received.jsonl";
    std::ofstream(output_).close();

    std::string capabilities;
    // Joined with commas: the default options give "body,body-markup".
    for (const auto& c : options.capabilities) capabilities += (capabilities.empty() ? "" : ",") + c;
    std::vector<std::string> args{"/usr/bin/python3",
                                  std::string(GLUCOLAMP_SOURCE_DIR) + "/tests/support/notification_recorder.py",
                                  "--address=" + busAddress, "--output=" + output_, "--capabilities=" + capabilities};
    if (options.silent) args.push_back("--silent");
    server_ = std::make_unique<ChildWithLine>(std::move(args));
}

NotificationRecorder::~NotificationRecorder() {
    // The server stops first, so it no longer writes when its directory is removed.
    server_.reset();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::vector<ReceivedNotification> NotificationRecorder::received() const {
    std::vector<ReceivedNotification> all;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions: a line only half written so far comes back as a discarded
        // value, is skipped, and can be read whole on a later call.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) all.push_back(parse(j));
    }
    return all;
}

std::vector<ReceivedNotification> NotificationRecorder::waitFor(std::size_t count,
                                                                std::chrono::milliseconds limit) const {
    // Another process's progress, not a rule of time: poll its file until it has what we need.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto all = received();
        // The file is read before the clock is checked, so a limit of zero still gets one look;
        // the result may hold more or fewer than count.
        if (all.size() >= count || std::chrono::steady_clock::now() >= end) return all;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool NotificationRecorder::invokeAction(std::uint32_t id, const std::string& key) const {
    return control("InvokeAction", "(us)", id, key.c_str());
}

bool NotificationRecorder::close(std::uint32_t id, std::uint32_t reason) const {
    return control("Close", "(uu)", id, reason);
}

// The signature tells GLib the types of the variable arguments and must match them exactly: "(us)"
// takes a 32-bit unsigned number and a C string, hence key.c_str() in invokeAction().
bool NotificationRecorder::control(const char* method, const char* signature, ...) const {
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        busAddress_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus) return false;
    va_list args;
    va_start(args, signature);
    GVariant* parameters = g_variant_new_va(signature, nullptr, &args);
    va_end(args);
    // The call takes over the floating parameters, so they are not released here. An error or 5000
    // ms without a reply gives null, which becomes false.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.glucolamp.NotificationRecorder",
        method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return reply != nullptr;
}

}  // namespace glucolamp::test
