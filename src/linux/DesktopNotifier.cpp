#include "linux/DesktopNotifier.h"

#include <gio/gio.h>

#include <cstring>
#include <optional>
#include <utility>

namespace glucolamp {
namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The capabilities question is the only one that waits for an answer.
constexpr int kCapabilitiesTimeoutMs = 1000;
// How long the destructor lets the worker hand over what is queued before cancelling it.
constexpr auto kShutdownGrace = std::chrono::seconds(2);

std::string validUtf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

std::string escapedForMarkup(const std::string& text) {
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    std::string result(escaped);
    g_free(escaped);
    return result;
}

// Whether the server interprets markup in the body; nothing when it did not say.
std::optional<bool> bodyMarkup(GDBusConnection* connection, GCancellable* cancellable) {
    GVariant* reply = g_dbus_connection_call_sync(connection, kBusName, kObjectPath, kInterface, "GetCapabilities",
                                                  nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kCapabilitiesTimeoutMs, cancellable, nullptr);
    if (!reply) return std::nullopt;
    bool markup = false;
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    const gchar* capability = nullptr;
    while (g_variant_iter_next(capabilities, "&s", &capability))
        if (std::strcmp(capability, "body-markup") == 0) markup = true;
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
    return markup;
}

// The freedesktop urgency levels: 0 low, 1 normal, 2 critical.
guchar urgencyLevel(Urgency urgency) {
    return urgency == Urgency::Critical ? 2 : 1;
}

GDBusMessage* notifyMessage(const std::string& title, const std::string& body, Urgency urgency, AlertSound sound) {
    GDBusMessage* message = g_dbus_message_new_method_call(kBusName, kObjectPath, kInterface, "Notify");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string(sound == AlertSound::Urgent ? DesktopNotifier::kUrgentSoundName
                                                                           : DesktopNotifier::kSoundName));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(urgencyLevel(urgency)));
    // replaces_id 0: a new notification every time, never replacing an earlier one.
    g_dbus_message_set_body(message, g_variant_new("(susssasa{sv}i)", DesktopNotifier::kAppName, 0u, "", title.c_str(),
                                                   body.c_str(), nullptr, &hints, -1));
    g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    return message;
}

}  // namespace

DesktopNotifier::DesktopNotifier(std::string busAddress)
    : busAddress_(std::move(busAddress)), cancellable_(g_cancellable_new()), worker_([this] { run(); }) {}

DesktopNotifier::~DesktopNotifier() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    // What is queued gets its chance; a hung bus does not hold the exit up for long.
    if (!idle_.wait_for(lock, kShutdownGrace, [this] { return stopped_; })) g_cancellable_cancel(cancellable_);
    lock.unlock();
    worker_.join();
    g_object_unref(cancellable_);
}

void DesktopNotifier::prepare() {
    std::lock_guard lock(mutex_);
    connectWanted_ = true;
    wake_.notify_all();
}

void DesktopNotifier::post(const Notification& notification) {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= kMaxQueued) return;
    queue_.push_back(notification);
    wake_.notify_all();
}

void DesktopNotifier::onAcknowledged(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    acknowledged_ = std::move(handler);
}

bool DesktopNotifier::waitUntilSent(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return stopped_ || (queue_.empty() && !busy_); });
}

void DesktopNotifier::run() {
    for (;;) {
        std::optional<Pending> next;
        bool connectOnly = false;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || connectWanted_ || !queue_.empty(); });
            if (!queue_.empty()) {
                next = std::move(queue_.front());
                queue_.pop_front();
            } else if (stopping_) {
                break;
            } else {
                connectOnly = true;
            }
            connectWanted_ = false;
            busy_ = true;
        }
        if (!connect() || connectOnly) continue;
        send(*next);
    }
    if (connection_) {
        // Hands what was sent to the socket; cancelled by the destructor if the bus hangs.
        g_dbus_connection_flush_sync(connection_, cancellable_, nullptr);
        g_dbus_connection_close_sync(connection_, cancellable_, nullptr);
        g_object_unref(connection_);
        connection_ = nullptr;
    }
    std::lock_guard lock(mutex_);
    stopped_ = true;
    idle_.notify_all();
}

bool DesktopNotifier::connect() {
    if (connection_ && !g_dbus_connection_is_closed(connection_)) return true;
    g_clear_object(&connection_);
    // A connection of our own: closing it never disturbs other users of the session bus, and
    // losing the bus never ends the process.
    gchar* address = busAddress_.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable_, nullptr)
                                         : g_strdup(busAddress_.c_str());
    if (!address) return false;
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_, nullptr);
    g_free(address);
    return connection_ != nullptr;
}

void DesktopNotifier::send(const Pending& notification) {
    const std::string title = validUtf8(notification.title);
    std::string body = validUtf8(notification.body);
    if (bodyMarkup(connection_, cancellable_).value_or(true)) body = escapedForMarkup(body);
    GDBusMessage* message = notifyMessage(title, body, notification.urgency, notification.sound);
    g_dbus_connection_send_message(connection_, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(message);
}

}  // namespace glucolamp
