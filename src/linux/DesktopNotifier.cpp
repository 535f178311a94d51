#include "linux/DesktopNotifier.h"

#include "linux/ThemeSoundPlayer.h"

#include <gio/gio.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

namespace glucolamp {
namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The two questions that wait for an answer: the capabilities, and the id of an acknowledgeable
// notification.
constexpr int kAnswerTimeoutMs = 1000;
// NotificationClosed's reason when the user dismissed the notification.
constexpr guint32 kDismissedByUser = 2;
constexpr const char* kAcknowledgeLabel = "Понятно";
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

// The freedesktop urgency levels: 0 low, 1 normal, 2 critical.
guchar urgencyLevel(Urgency urgency) {
    return urgency == Urgency::Critical ? 2 : 1;
}

GDBusMessage* notifyMessage(const std::string& title, const std::string& body, const Notification& notification,
                            bool withActions) {
    GDBusMessage* message = g_dbus_message_new_method_call(kBusName, kObjectPath, kInterface, "Notify");
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (withActions) {
        for (const char* key : {"default", DesktopNotifier::kAcknowledgeAction}) {
            g_variant_builder_add(&actions, "s", key);
            g_variant_builder_add(&actions, "s", kAcknowledgeLabel);
        }
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string(ThemeSoundPlayer::eventName(notification.sound)));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(urgencyLevel(notification.urgency)));
    // replaces_id 0: a new notification every time, never replacing an earlier one.
    g_dbus_message_set_body(message, g_variant_new("(susssasa{sv}i)", DesktopNotifier::kAppName, 0u, "", title.c_str(),
                                                   body.c_str(), &actions, &hints, -1));
    return message;
}

}  // namespace

DesktopNotifier::DesktopNotifier(SoundPlayer& sounds, std::string busAddress)
    : busAddress_(std::move(busAddress)),
      sounds_(sounds),
      cancellable_(g_cancellable_new()),
      context_(g_main_context_new()),
      worker_([this] { run(); }) {}

DesktopNotifier::~DesktopNotifier() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    g_main_context_wakeup(context_);
    // What is queued gets its chance; a hung bus does not hold the exit up for long.
    if (!workerStopped_.wait_for(lock, kShutdownGrace, [this] { return stopped_; })) g_cancellable_cancel(cancellable_);
    lock.unlock();
    worker_.join();
    g_object_unref(cancellable_);
    g_main_context_unref(context_);
}

void DesktopNotifier::prepare() {
    std::lock_guard lock(mutex_);
    connectWanted_ = true;
    g_main_context_wakeup(context_);
}

void DesktopNotifier::post(const Notification& notification) {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= kMaxQueued) return;
    queue_.push_back(notification);
    g_main_context_wakeup(context_);
}

void DesktopNotifier::onAcknowledged(std::function<void()> handler) {
    std::lock_guard lock(handlerMutex_);
    handler_ = std::move(handler);
}

void DesktopNotifier::run() {
    g_main_context_push_thread_default(context_);
    for (;;) {
        std::optional<Pending> next;
        bool connectOnly = false;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && !connectWanted_ && queue_.empty()) {
                lock.unlock();
                // Handles the server's signals; post() and the destructor wake it.
                g_main_context_iteration(context_, TRUE);
                lock.lock();
            }
            if (!queue_.empty()) {
                next = std::move(queue_.front());
                queue_.pop_front();
            } else if (stopping_) {
                break;
            } else {
                connectOnly = true;
            }
            connectWanted_ = false;
        }
        if (!connect()) {
            // No bus, so no notification: the alert is still heard.
            if (next) sounds_.play(next->sound);
            continue;
        }
        if (!connectOnly) send(*next);
    }
    disconnect();
    g_main_context_pop_thread_default(context_);
    std::lock_guard lock(mutex_);
    stopped_ = true;
    workerStopped_.notify_all();
}

bool DesktopNotifier::connect() {
    if (connection_ && !g_dbus_connection_is_closed(connection_)) return true;
    disconnect();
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
    if (!connection_) return false;
    // Delivered to the worker's context, which it iterates between posts.
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        connection_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        kBusName, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr));
    for (const char* member : {"ActionInvoked", "NotificationClosed"})
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(connection_, kBusName, kInterface, member,
                                                                    kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                    onSignal, this, nullptr));
    return true;
}

void DesktopNotifier::disconnect() {
    if (!connection_) return;
    for (unsigned subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_, subscription);
    subscriptions_.clear();
    // Hands what was sent to the socket; cancelled by the destructor if the bus hangs.
    g_dbus_connection_flush_sync(connection_, cancellable_, nullptr);
    g_dbus_connection_close_sync(connection_, cancellable_, nullptr);
    g_clear_object(&connection_);
    capabilities_.reset();
    answeredBy_.clear();
    acknowledgeable_.clear();
}

void DesktopNotifier::send(const Pending& notification) {
    // What the bus has said so far (another server, an action) counts before this one goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    const Capabilities server = capabilities();
    // Started first: the player connects to the sound server while the notification goes out.
    if (!server.sound) sounds_.play(notification.sound);

    const std::string title = validUtf8(notification.title);
    std::string body = validUtf8(notification.body);
    if (server.markup) body = escapedForMarkup(body);
    GDBusMessage* message = notifyMessage(title, body, notification, notification.acknowledgeable && server.actions);
    if (!notification.acknowledgeable) {
        g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
        g_dbus_connection_send_message(connection_, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(message);
        return;
    }
    // The id in the reply is what the server's signals name the notification by.
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_sync(
        connection_, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kAnswerTimeoutMs, nullptr, cancellable_, nullptr);
    g_object_unref(message);
    if (!reply) return;
    GVariant* answer = g_dbus_message_get_body(reply);
    if (g_dbus_message_get_message_type(reply) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN && answer &&
        g_variant_is_of_type(answer, G_VARIANT_TYPE("(u)"))) {
        guint32 id = 0;
        g_variant_get(answer, "(u)", &id);
        acknowledgeable_.push_back(id);
        if (acknowledgeable_.size() > kMaxAcknowledgeable) acknowledgeable_.pop_front();
    }
    g_object_unref(reply);
}

DesktopNotifier::Capabilities DesktopNotifier::capabilities() {
    if (capabilities_) return *capabilities_;
    Capabilities result;
    GDBusMessage* question = g_dbus_message_new_method_call(kBusName, kObjectPath, kInterface, "GetCapabilities");
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_sync(
        connection_, question, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kAnswerTimeoutMs, nullptr, cancellable_, nullptr);
    g_object_unref(question);
    if (!reply) return result;
    GVariant* answer = g_dbus_message_get_body(reply);
    if (g_dbus_message_get_message_type(reply) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN && answer &&
        g_variant_is_of_type(answer, G_VARIANT_TYPE("(as)"))) {
        result.markup = false;
        GVariantIter* names = nullptr;
        g_variant_get(answer, "(as)", &names);
        const gchar* name = nullptr;
        while (g_variant_iter_next(names, "&s", &name)) {
            if (std::strcmp(name, "body-markup") == 0) result.markup = true;
            if (std::strcmp(name, "sound") == 0) result.sound = true;
            if (std::strcmp(name, "actions") == 0) result.actions = true;
        }
        g_variant_iter_free(names);
        // Kept until another process owns the name (an answer that never came is asked again).
        capabilities_ = result;
        const char* sender = g_dbus_message_get_sender(reply);
        answeredBy_ = sender ? sender : "";
    }
    g_object_unref(reply);
    return result;
}

void DesktopNotifier::onSignal(GDBusConnection*, const char*, const char*, const char*, const char* member,
                               GVariant* parameters, void* self) {
    static_cast<DesktopNotifier*>(self)->signalled(member, parameters);
}

void DesktopNotifier::signalled(const char* member, GVariant* parameters) {
    if (std::strcmp(member, "NameOwnerChanged") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) {
        const gchar* newOwner = nullptr;
        g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
        // The server that answered the capabilities question taking the name changes nothing
        // (the question itself may have started it); any other owner, or none, is another server.
        if (answeredBy_ == newOwner) return;
        capabilities_.reset();
        answeredBy_.clear();
        acknowledgeable_.clear();
    } else if (std::strcmp(member, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (std::strcmp(action, "default") == 0 || std::strcmp(action, kAcknowledgeAction) == 0) acknowledged(id);
    } else if (std::strcmp(member, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        if (reason == kDismissedByUser) {
            acknowledged(id);
        } else {
            std::erase(acknowledgeable_, id);  // expired or closed unseen: no longer ours to hear of
        }
    }
}

void DesktopNotifier::acknowledged(unsigned id) {
    // Once per notification: servers close a notification after its action as well.
    if (std::erase(acknowledgeable_, id) == 0) return;
    std::lock_guard lock(handlerMutex_);
    if (handler_) handler_();
}

}  // namespace glucolamp
