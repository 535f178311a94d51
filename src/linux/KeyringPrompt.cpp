/*
 * Drives one keyring prompt over D-Bus from its Prompt call to a single end. open() subscribes
 * first and then calls; the call's reply, the Completed signal and the loss of the bus name come
 * back as callbacks, and state_ decides which of them still counts. Each callback has its own
 * heap-allocated weak pointer, so one that arrives after the prompt is gone finds nothing to do.
 * attach() parks waiters in waiting_, which shown(), end() and dismiss() empty.
 */
#include "linux/KeyringPrompt.h"

#include <utility>

#include "linux/KeyringErrors.h"

namespace glucolamp {
namespace {

constexpr const char* kPromptInterface = "org.freedesktop.Secret.Prompt";

// The prompt behind a callback's user data, while it still lives.
std::shared_ptr<KeyringPrompt> alive(gpointer weak) {
    return static_cast<std::weak_ptr<KeyringPrompt>*>(weak)->lock();
}

void forget(gpointer weak) {
    delete static_cast<std::weak_ptr<KeyringPrompt>*>(weak);
}

// Signals arrive under the sender's unique name, such as :1.42, so that is the one to listen for;
// with no owner known, the proxy's own name has to do. The owner string is a copy to free, the
// name is not.
std::string ownerOf(GDBusProxy* keyring) {
    gchar* owner = g_dbus_proxy_get_name_owner(keyring);
    std::string unique = owner ? owner : g_dbus_proxy_get_name(keyring);
    g_free(owner);
    return unique;
}

}  // namespace

// Takes its own reference to the connection, since the session may drop the proxy while the prompt
// still has to unsubscribe or send Dismiss.
KeyringPrompt::KeyringPrompt(GDBusProxy* keyring, std::string path, std::string item,
                             std::function<void(const PromptEnd&)> ended)
    : connection_(G_DBUS_CONNECTION(g_object_ref(g_dbus_proxy_get_connection(keyring)))),
      keyringName_(g_dbus_proxy_get_name(keyring)),
      keyringOwner_(ownerOf(keyring)),
      path_(std::move(path)),
      item_(std::move(item)),
      ended_(std::move(ended)) {}

KeyringPrompt::~KeyringPrompt() {
    stopListening();
    g_object_unref(connection_);
}

void KeyringPrompt::open(GCancellable* cancellable) {
    state_ = State::Opening;
    // Listening before the prompt is shown, so that a quick answer is not missed.
    completedSubscription_ = g_dbus_connection_signal_subscribe(
        connection_, keyringOwner_.c_str(), kPromptInterface, "Completed", path_.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &KeyringPrompt::onCompleted, new Weak(weak_from_this()), forget);
    keyringWatch_ =
        g_bus_watch_name_on_connection(connection_, keyringName_.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                       &KeyringPrompt::onKeyringLeft, new Weak(weak_from_this()), forget);
    // A call takes no destroy function as the two subscriptions do, so onPromptCalled frees this
    // weak pointer itself.
    g_dbus_connection_call(connection_, keyringName_.c_str(), path_.c_str(), kPromptInterface, "Prompt",
                           g_variant_new("(s)", ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                           &KeyringPrompt::onPromptCalled, new Weak(weak_from_this()));
}

void KeyringPrompt::attach(WaiterPtr waiter) {
    if (state_ == State::Shown) {
        waiter->promptShown();
        return;
    }
    waiting_.push_back(std::move(waiter));
}

std::vector<KeyringPrompt::WaiterPtr> KeyringPrompt::dismiss() {
    if (state_ == State::Opening || state_ == State::Shown) sendDismiss();
    state_ = State::Ended;
    stopListening();
    return std::exchange(waiting_, {});
}

void KeyringPrompt::onPromptCalled(GObject* source, GAsyncResult* result, gpointer weak) {
    GError* error = nullptr;
    // The call is finished and the weak pointer freed ahead of the early return, because both are
    // due even when the prompt is gone.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    const auto prompt = alive(weak);
    forget(weak);
    if (reply) g_variant_unref(reply);
    const KeyringAnswer failure = reasonFor(error);
    g_clear_error(&error);
    if (!prompt || prompt->state_ != State::Opening) return;  // answered or dismissed meanwhile
    if (!reply) {
        prompt->sendDismiss();
        prompt->end({PromptEnd::Failed, failure});
        return;
    }
    prompt->shown();
}

void KeyringPrompt::onCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer weak) {
    const auto prompt = alive(weak);
    if (!prompt || prompt->state_ == State::Ended || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)"))) return;
    gboolean dismissed = TRUE;
    g_variant_get_child(parameters, 0, "b", &dismissed);
    // The local shared pointer keeps the prompt alive through end(), during which the session
    // drops its own.
    prompt->end({dismissed ? PromptEnd::Dismissed : PromptEnd::Completed});
}

void KeyringPrompt::onKeyringLeft(GDBusConnection*, const gchar*, gpointer weak) {
    const auto prompt = alive(weak);
    if (!prompt || prompt->state_ == State::Ended) return;
    prompt->end({PromptEnd::Failed, KeyringAnswer::NoAnswer});
}

void KeyringPrompt::shown() {
    // Set first, so that a waiter attached from within promptShown() is told at once instead of
    // being parked until the end.
    state_ = State::Shown;
    for (const auto& waiter : std::exchange(waiting_, {})) waiter->promptShown();
}

void KeyringPrompt::end(const PromptEnd& end) {
    state_ = State::Ended;
    stopListening();
    // The list is emptied before ended_ runs, and ended_ runs before the waiters hear: a waiter
    // that then asks the session finds this prompt no longer there.
    const std::vector<WaiterPtr> waiting = std::exchange(waiting_, {});
    if (ended_) ended_(end);
    for (const auto& waiter : waiting) waiter->promptEnded(end);
}

void KeyringPrompt::stopListening() {
    // Zeroed ids make this repeatable, as end(), dismiss() and the destructor all come here.
    if (completedSubscription_) g_dbus_connection_signal_unsubscribe(connection_, completedSubscription_);
    completedSubscription_ = 0;
    if (keyringWatch_) g_bus_unwatch_name(keyringWatch_);
    keyringWatch_ = 0;
}

// Without waiting for a reply: the keyring may be gone or stuck, and nobody waits for it now.
void KeyringPrompt::sendDismiss() {
    GDBusMessage* message =
        g_dbus_message_new_method_call(keyringName_.c_str(), path_.c_str(), kPromptInterface, "Dismiss");
    g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    g_dbus_connection_send_message(connection_, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(message);
}

}  // namespace glucolamp
