/*
 * Runs a KeyringPrompt against a scripted keyring on a private D-Bus daemon and compares what its
 * waiters, its owner and the keyring saw for each way a prompt can end. FakeKeyring exports the
 * prompt object and decides how the Prompt call is answered, Client supplies the service proxy
 * over a second connection, and openedPrompt brings the two together. Both sides get their
 * callbacks on the default main context of the one test thread, so a test has to keep iterating
 * it, through spinUntil or settle, for either side to get further.
 */
#include "linux/KeyringPrompt.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/BusNameOwner.h"
#include "support/PrivateBus.h"
#include "support/SpinContext.h"

namespace glucolamp {
namespace {

constexpr const char* kKeyring = "org.glucolamp.test.Keyring";
constexpr const char* kPromptPath = "/org/freedesktop/secrets/prompt/p1";
// GDBus checks incoming calls against this description and answers an unknown method or wrong
// argument types itself, so onCall gets nothing but well-formed Prompt and Dismiss calls.
constexpr const char* kPromptXml =
    "<node><interface name='org.freedesktop.Secret.Prompt'>"
    "<method name='Prompt'><arg type='s' name='window_id' direction='in'/></method>"
    "<method name='Dismiss'/>"
    "<signal name='Completed'><arg type='b' name='dismissed'/><arg type='v' name='result'/></signal>"
    "</interface></node>";

using test::spinUntil;

// What the keyring does with the Prompt call.
enum class OnPrompt {
    Show,          // replies: the prompt is on screen
    AnswerAtOnce,  // emits Completed (not dismissed), then replies
    RefuseAtOnce,  // emits Completed (dismissed), then replies
    FailNoObject,  // replies with UnknownObject
    Hold,          // does not reply while it lives
};

// A keyring's prompt object on the bus, on the default main context: records the calls it gets;
// a Dismiss is answered with Completed (dismissed), as keyrings do.
class FakeKeyring {
public:
    FakeKeyring(const std::string& address, OnPrompt onPrompt)
        : owner_(std::make_unique<test::BusNameOwner>(address, kKeyring)), onPrompt_(onPrompt) {
        // Leaves registration_ at 0, as a failed registration does, so ready() reports both
        // failures.
        if (!owner_->owns()) return;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPromptXml, nullptr);
        static const GDBusInterfaceVTable vtable{&FakeKeyring::onCall, nullptr, nullptr, {}};
        // GDBus keeps the plain `this` pointer as user data, so the object must stay where it is
        // until leave() unregisters it.
        registration_ = g_dbus_connection_register_object(owner_->connection(), kPromptPath, node->interfaces[0],
                                                          &vtable, this, nullptr, nullptr);
        // The registration holds its own reference to the interface description, so the parsed
        // node can go at once.
        g_dbus_node_info_unref(node);
    }
    ~FakeKeyring() { leave(); }

    bool ready() const { return registration_ != 0; }
    const std::vector<std::string>& calls() const { return calls_; }
    bool saw(const std::string& call) const { return std::count(calls_.begin(), calls_.end(), call) > 0; }
    void complete(bool dismissed) {
        // Needs the connection, so it must not be called after leave(). The result is an empty
        // string whichever way the prompt ends; the cases differ only in the `dismissed` flag.
        g_dbus_connection_emit_signal(owner_->connection(), nullptr, kPromptPath, "org.freedesktop.Secret.Prompt",
                                      "Completed", g_variant_new("(bv)", dismissed, g_variant_new_string("")), nullptr);
    }
    // The keyring leaves the bus (ends, or crashes: the bus sees the same).
    void leave() {
        // GDBus hands the handler ownership of the invocation, and returning an answer is what
        // releases it. A call kept by Hold is therefore answered here, while the connection still
        // exists. Clearing held_ and registration_ lets the destructor call leave() again after a
        // test already has.
        if (held_) g_dbus_method_invocation_return_dbus_error(held_, "org.freedesktop.DBus.Error.NoReply", "gone");
        held_ = nullptr;
        if (registration_) g_dbus_connection_unregister_object(owner_->connection(), registration_);
        registration_ = 0;
        owner_.reset();
    }

private:
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                       GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<FakeKeyring*>(self)->take(method, invocation);
    }
    void take(const std::string& method, GDBusMethodInvocation* invocation) {
        calls_.push_back(method);
        if (method == "Dismiss") {
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // Completed goes out in the same turn that recorded the Dismiss, so once
            // saw("Dismiss") is true the signal has been sent.
            complete(true);
            return;
        }
        // Dismiss has returned above, so this is the Prompt call. The cases that break share the
        // empty reply at the end; AnswerAtOnce and RefuseAtOnce emit Completed before it, and
        // since D-Bus keeps the order of messages from one sender, the client receives the end of
        // the prompt before the reply to the call that opened it.
        switch (onPrompt_) {
            case OnPrompt::Show: break;
            case OnPrompt::AnswerAtOnce: complete(false); break;
            case OnPrompt::RefuseAtOnce: complete(true); break;
            case OnPrompt::FailNoObject:
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                           "no such prompt");
                return;
            case OnPrompt::Hold: held_ = invocation; return;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::unique_ptr<test::BusNameOwner> owner_;
    const OnPrompt onPrompt_;
    guint registration_ = 0;
    // The unanswered Prompt call under Hold, owned here until leave() answers it; null otherwise.
    GDBusMethodInvocation* held_ = nullptr;
    std::vector<std::string> calls_;
};

std::string describe(const PromptEnd& end) {
    switch (end.kind) {
        case PromptEnd::Completed: return "completed";
        case PromptEnd::Dismissed: return "dismissed";
        // Only NoKeyring is spelled out, so the cases can tell a missing prompt object ("failed:
        // no keyring") from a cancelled call or a keyring that left ("failed").
        case PromptEnd::Failed: return end.failure == KeyringAnswer::NoKeyring ? "failed: no keyring" : "failed";
    }
    return "?";
}

struct Recorder : PromptWaiter {
    void promptShown() override { told.push_back("shown"); }
    void promptEnded(const PromptEnd& end) override { told.push_back(describe(end)); }
    std::vector<std::string> told;
};

// The application's side: a connection to the bus and the keyring's service object on it.
class Client {
public:
    explicit Client(const std::string& address) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // Without a connection keyring_ stays null, so a test needs to check only keyring() to
        // notice either failure.
        if (connection_)
            keyring_ = g_dbus_proxy_new_sync(connection_,
                                             static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                                                          G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START),
                                             nullptr, kKeyring, "/org/freedesktop/secrets",
                                             "org.freedesktop.Secret.Service", nullptr, nullptr);
    }
    ~Client() {
        if (keyring_) g_object_unref(keyring_);
        if (connection_) g_object_unref(connection_);
    }
    GDBusProxy* keyring() const { return keyring_; }
    // Once the keyring has answered a call sent after everything it sent before, and the default
    // context has run what came: nothing it sent is still on its way.
    void settle() {
        // This blocks the thread that also runs the fake's handlers, yet it gets its answer
        // because GDBus replies to Ping from its own worker thread. The reply arrives behind the
        // signals the fake sent earlier, whose callbacks are then waiting for the loop below. A
        // Dismiss sent on this connection before the Ping likewise reaches the fake first, and the
        // loop runs its handler.
        GVariant* reply = g_dbus_connection_call_sync(connection_, kKeyring, "/", "org.freedesktop.DBus.Peer", "Ping",
                                                      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

private:
    GDBusConnection* connection_ = nullptr;
    GDBusProxy* keyring_ = nullptr;
};

// A prompt the client opened at the keyring, with `waiter` attached, once the keyring has the
// Prompt call (and, where it shows the prompt, once the waiter has been told); each end the
// owner is told goes into `ended`. Null, with a failure reported, when it never got that far.
std::shared_ptr<KeyringPrompt> openedPrompt(Client& client, FakeKeyring& fake, OnPrompt onPrompt,
                                            const std::shared_ptr<Recorder>& waiter, GCancellable* cancellable,
                                            std::vector<std::string>& ended) {
    // The callback keeps a reference to `ended`, so the caller's vector must outlive the prompt.
    auto prompt = std::make_shared<KeyringPrompt>(client.keyring(), kPromptPath, "item",
                                                  [&ended](const PromptEnd& end) { ended.push_back(describe(end)); });
    // Attached before opening, so the waiter is already there when the keyring answers at once.
    prompt->attach(waiter);
    prompt->open(cancellable);
    if (!spinUntil([&] { return fake.saw("Prompt"); })) {
        ADD_FAILURE() << "the keyring never had the Prompt call";
        return nullptr;
    }
    // The fake having the call does not mean the client has the reply. Without this wait, a test
    // meant to act on a prompt on screen could act on one still being opened.
    if (onPrompt == OnPrompt::Show && !spinUntil([&] { return !waiter->told.empty(); })) {
        ADD_FAILURE() << "the waiter was never told that the prompt is shown";
        return nullptr;
    }
    return prompt;
}

// What the test does once the keyring has the Prompt call.
enum class Then { Nothing, UserAnswers, UserRefuses, KeyringLeaves, CallerCancels };

// The waiter is told one thing in each case: that the prompt is shown or, if it ended before that,
// how it ended. After "shown" it is let go, and the later end goes to the owner alone.
struct PromptCase {
    const char* name;
    OnPrompt onPrompt;
    Then then;
    std::vector<std::string> waiterTold;
    std::string ended;                    // what the owner is told
    std::vector<std::string> keyringSaw;  // the calls the keyring got
    friend void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }
};

class KeyringPromptCases : public ::testing::TestWithParam<PromptCase> {};

TEST_P(KeyringPromptCases, TellsTheWaiterAndTheOwnerHowItEnded) {
    const PromptCase& c = GetParam();
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    FakeKeyring fake(bus.address(), c.onPrompt);
    ASSERT_TRUE(fake.ready());
    Client client(bus.address());
    ASSERT_NE(client.keyring(), nullptr);

    std::vector<std::string> ended;
    auto waiter = std::make_shared<Recorder>();
    GCancellable* cancellable = g_cancellable_new();
    const auto prompt = openedPrompt(client, fake, c.onPrompt, waiter, cancellable, ended);
    // The failures openedPrompt reports do not stop the test, so it has to return by itself,
    // releasing the cancellable first.
    if (!prompt) {
        g_object_unref(cancellable);
        return;
    }
    switch (c.then) {
        case Then::Nothing: break;
        case Then::UserAnswers: fake.complete(false); break;
        case Then::UserRefuses: fake.complete(true); break;
        case Then::KeyringLeaves: fake.leave(); break;
        case Then::CallerCancels: g_cancellable_cancel(cancellable); break;
    }
    // An expectation rather than an assertion, so that the test still reaches the release of the
    // cancellable below.
    EXPECT_TRUE(spinUntil([&] { return !ended.empty(); }));
    // Gives a second, unwanted end the chance to arrive before `ended` is compared. A keyring that
    // has left the bus could not answer the Ping.
    if (c.then != Then::KeyringLeaves) client.settle();
    EXPECT_EQ(waiter->told, c.waiterTold);
    EXPECT_EQ(ended, std::vector<std::string>{c.ended}) << "told once";
    // The record belongs to the fake itself, not to its connection, so it can still be read after
    // leave().
    EXPECT_EQ(fake.calls(), c.keyringSaw);
    g_object_unref(cancellable);
}

// Dismiss is expected only where the Prompt call itself failed or was given up. In
// PromptCallGivenUp, for instance, Hold leaves the call unanswered, the cancel ends it as "failed"
// for both waiter and owner, and the keyring sees "Prompt", then "Dismiss". Where Completed or the
// keyring's departure ended the prompt, it sees "Prompt" alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyringPromptCases,
    ::testing::Values(
        PromptCase{"Allowed", OnPrompt::Show, Then::UserAnswers, {"shown"}, "completed", {"Prompt"}},
        PromptCase{"Refused", OnPrompt::Show, Then::UserRefuses, {"shown"}, "dismissed", {"Prompt"}},
        PromptCase{"AllowedBeforeThePromptCallReturned",
                   OnPrompt::AnswerAtOnce,
                   Then::Nothing,
                   {"completed"},
                   "completed",
                   {"Prompt"}},
        PromptCase{"RefusedBeforeThePromptCallReturned",
                   OnPrompt::RefuseAtOnce,
                   Then::Nothing,
                   {"dismissed"},
                   "dismissed",
                   {"Prompt"}},
        PromptCase{"PromptCallFailed",
                   OnPrompt::FailNoObject,
                   Then::Nothing,
                   {"failed: no keyring"},
                   "failed: no keyring",
                   {"Prompt", "Dismiss"}},
        PromptCase{
            "PromptCallGivenUp", OnPrompt::Hold, Then::CallerCancels, {"failed"}, "failed", {"Prompt", "Dismiss"}},
        PromptCase{"KeyringLeftTheBus", OnPrompt::Show, Then::KeyringLeaves, {"shown"}, "failed", {"Prompt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Dismissing is the owner's own doing: the keyring is asked to close the prompt, the waiters are
// handed back, and the keyring's Completed that follows is not told to anyone.
TEST(KeyringPrompt, DismissClosesItWithoutTellingAnEnd) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    for (const OnPrompt onPrompt : {OnPrompt::Hold, OnPrompt::Show}) {
        SCOPED_TRACE(onPrompt == OnPrompt::Hold ? "before it is shown" : "while it is shown");
        FakeKeyring fake(bus.address(), onPrompt);
        ASSERT_TRUE(fake.ready());
        Client client(bus.address());
        ASSERT_NE(client.keyring(), nullptr);
        std::vector<std::string> ended;
        auto first = std::make_shared<Recorder>();
        const auto prompt = openedPrompt(client, fake, onPrompt, first, nullptr, ended);
        ASSERT_NE(prompt, nullptr);
        auto second = std::make_shared<Recorder>();
        // Under Hold the second waiter joins the first in waiting; under Show it joins a prompt
        // already on screen and is told so.
        prompt->attach(second);

        const auto handedBack = prompt->dismiss();
        // The fake's Completed is on its way by now, ahead of the Ping reply, so after settle an
        // empty `ended` means the signal was ignored and not merely late.
        ASSERT_TRUE(spinUntil([&] { return fake.saw("Dismiss"); }));
        client.settle();
        EXPECT_EQ(ended, std::vector<std::string>{});
        if (onPrompt == OnPrompt::Hold) {
            // Compares the pointers themselves, in the order the waiters were attached.
            EXPECT_EQ(handedBack, (std::vector<KeyringPrompt::WaiterPtr>{first, second}))
                << "neither was told anything yet";
            EXPECT_EQ(first->told, std::vector<std::string>{});
        } else {
            EXPECT_TRUE(handedBack.empty()) << "both were told it is shown, and let go";
            EXPECT_EQ(second->told, std::vector<std::string>{"shown"});
        }
        // Gives up the name before the next round's fake asks for it on the same bus, and under
        // Hold answers the Prompt call still kept.
        fake.leave();
    }
}

}  // namespace
}  // namespace glucolamp
