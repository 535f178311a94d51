#include "linux/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "linux/KeyringErrors.h"

namespace glucolamp {
namespace {

// Items are matched by service and account only, so an item written by another tool with the
// same two attributes is the same item.
const SecretSchema* itemSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.glucolamp.Glucolamp.Secret";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

enum class Kind { Read, Remove, Store };

struct Outcome {
    bool ok = false;
    std::optional<std::string> bytes;
    KeyringAnswer reason = KeyringAnswer::NoAnswer;
};

Outcome failure(KeyringAnswer reason) {
    return Outcome{false, std::nullopt, reason};
}

constexpr const char* kPromptInterface = "org.freedesktop.Secret.Prompt";

}  // namespace

// A GLib main loop on a thread of its own: every libsecret call starts there, asynchronously,
// with a cancellable that a timer fires at its kind's bound. A read whose item is locked asks
// the keyring to unlock it; while the keyring's prompt is open the read has no bound (the user
// is answering), and other reads of the same item wait for that one prompt.
class SecretServiceStore::Loop {
public:
    Loop(double readBoundSeconds, double writeBoundSeconds)
        : readBoundMs_(static_cast<guint>(readBoundSeconds * 1000)),
          writeBoundMs_(static_cast<guint>(writeBoundSeconds * 1000)),
          context_(g_main_context_new()),
          mainLoop_(g_main_loop_new(context_, FALSE)),
          thread_([this] { work(); }) {}

    ~Loop() {
        wake([](gpointer data) {
            static_cast<Loop*>(data)->stop();
            return G_SOURCE_REMOVE;
        });
        thread_.join();
        g_main_loop_unref(mainLoop_);
        g_main_context_unref(context_);
    }

    // Starts a call; `done` runs once on the loop's thread, `prompting` when a read comes to
    // wait for the user.
    void start(Kind kind, const std::string& service, const std::string& account, const std::string& secret,
               std::function<void(Outcome)> done, std::function<void()> prompting = {}) {
        auto call = std::make_shared<Call>();
        call->loop = this;
        call->kind = kind;
        call->service = service;
        call->account = account;
        call->secret = secret;
        call->done = std::move(done);
        call->prompting = std::move(prompting);
        {
            // Handed over under a mutex of ours, so that the hand-over is plain to see (also to
            // ThreadSanitizer, which cannot see GLib's own locks).
            std::lock_guard lock(postedMutex_);
            posted_.push_back(call);
        }
        wake([](gpointer data) {
            static_cast<Loop*>(data)->startPosted();
            return G_SOURCE_REMOVE;
        });
    }

    // Runs a call and waits for it a little longer than its bound. A read that comes to wait for
    // the user returns at once as Prompting; the prompt stays open.
    Outcome run(Kind kind, const std::string& service, const std::string& account, const std::string& secret) {
        struct Waiting {
            std::mutex mutex;
            std::condition_variable ready;
            std::optional<Outcome> outcome;
        };
        auto waiting = std::make_shared<Waiting>();
        const auto answer = [waiting](Outcome outcome) {
            std::lock_guard lock(waiting->mutex);
            if (waiting->outcome) return;
            waiting->outcome = std::move(outcome);
            waiting->ready.notify_all();
        };
        start(kind, service, account, secret, answer, [answer] { answer(failure(KeyringAnswer::Prompting)); });
        std::unique_lock lock(waiting->mutex);
        const auto callerWait = std::chrono::milliseconds(boundMs(kind) + 1000);
        if (!waiting->ready.wait_for(lock, callerWait, [&] { return waiting->outcome.has_value(); }))
            return failure(KeyringAnswer::NoAnswer);
        return std::move(*waiting->outcome);
    }

    // Gives up every call under way and every later one (giveUp), from any thread.
    void requestGiveUp() {
        wake([](gpointer data) {
            static_cast<Loop*>(data)->giveUp();
            return G_SOURCE_REMOVE;
        });
    }

private:
    struct Call {
        Loop* loop = nullptr;
        Kind kind = Kind::Read;
        std::string service;
        std::string account;
        std::string secret;
        std::function<void(Outcome)> done;
        std::function<void()> prompting;
        bool mayUnlock = true;  // false once this read has been through an unlock
        GCancellable* cancellable = g_cancellable_new();
        GSource* timer = nullptr;
        GHashTable* attributes = nullptr;

        std::string key() const { return service + '\0' + account; }
        void disarm() {
            if (!timer) return;
            g_source_destroy(timer);
            g_source_unref(timer);
            timer = nullptr;
        }
        ~Call() {
            if (attributes) g_hash_table_unref(attributes);
            disarm();
            g_object_unref(cancellable);
        }
    };
    using CallPtr = std::shared_ptr<Call>;

    // The one prompt the store may have open, for one item, and the reads waiting for it.
    struct Prompt {
        std::string key;
        std::string path;
        GDBusConnection* connection = nullptr;
        guint completedSignal = 0;
        guint nameWatch = 0;
        bool open = false;  // the keyring is showing it
        std::vector<CallPtr> waiting;
    };

    guint boundMs(Kind kind) const { return kind == Kind::Read ? readBoundMs_ : writeBoundMs_; }

    // Runs the function on the loop's thread.
    void wake(GSourceFunc function) {
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, function, this, nullptr);
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    void startPosted() {
        std::vector<CallPtr> calls;
        {
            std::lock_guard lock(postedMutex_);
            calls.swap(posted_);
        }
        for (const auto& call : calls) begin(call);
    }

    void work() {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(mainLoop_);
        g_clear_object(&service_);
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    // Ends every call under way (a read as NoAnswer), dismisses an open prompt, and answers
    // every later call so at once; the loop goes on running.
    void giveUp() {
        givenUp_ = true;
        endPrompt(failure(KeyringAnswer::NoAnswer), true);
        // A cancel may finish its call at once, which changes inFlight_: take the list first.
        std::vector<CallPtr> calls;
        for (const auto& entry : inFlight_) calls.push_back(entry.second);
        for (const auto& call : calls) g_cancellable_cancel(call->cancellable);
    }

    void stop() {
        stopping_ = true;
        giveUp();
        if (inFlight_.empty()) {
            g_main_loop_quit(mainLoop_);
            return;
        }
        // Cancelled calls end at once; should one not, the loop still ends at a read's bound.
        GSource* timer = g_timeout_source_new(readBoundMs_);
        g_source_set_callback(
            timer,
            [](gpointer data) {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            mainLoop_, nullptr);
        g_source_attach(timer, context_);
        g_source_unref(timer);
    }

    // (Re)starts the call's bound: its cancellable fires when the bound passes.
    void arm(Call* call) {
        call->disarm();
        call->timer = g_timeout_source_new(boundMs(call->kind));
        g_source_set_callback(
            call->timer,
            [](gpointer data) {
                g_cancellable_cancel(static_cast<GCancellable*>(data));
                return G_SOURCE_REMOVE;
            },
            g_object_ref(call->cancellable), g_object_unref);
        g_source_attach(call->timer, context_);
    }

    void begin(const CallPtr& call) {
        if (givenUp_) {
            call->done(failure(KeyringAnswer::NoAnswer));
            return;
        }
        inFlight_[call.get()] = call;
        arm(call.get());
        if (service_) {
            act(call.get());
            return;
        }
        // An instance of our own rather than libsecret's shared one, which is bound to the main
        // context of whoever made it first.
        secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, call->cancellable,
                            &Loop::onOpened, call.get());
    }

    static void onOpened(GObject*, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        GError* error = nullptr;
        SecretService* opened = secret_service_open_finish(result, &error);
        if (!opened) {
            const KeyringAnswer reason = reasonFor(error);
            g_clear_error(&error);
            call->loop->finish(call, failure(reason), true);
            return;
        }
        Loop* loop = call->loop;
        if (loop->service_)
            g_object_unref(opened);  // another call opened one meanwhile
        else
            loop->service_ = opened;
        loop->act(call);
    }

    void act(Call* call) {
        call->attributes = secret_attributes_build(itemSchema(), "service", call->service.c_str(), "account",
                                                   call->account.c_str(), nullptr);
        GHashTable* attributes = call->attributes;
        if (!attributes) {  // not UTF-8: no such item can exist
            finish(call, Outcome{call->kind != Kind::Store, std::nullopt, KeyringAnswer::NoItem}, false);
            return;
        }
        switch (call->kind) {
            case Kind::Read: search(call); break;
            case Kind::Remove:
                secret_service_clear(service_, itemSchema(), attributes, call->cancellable, &Loop::onCleared, call);
                break;
            case Kind::Store: {
                SecretValue* value =
                    secret_value_new(call->secret.data(), static_cast<gssize>(call->secret.size()), "text/plain");
                const std::string label = call->service + " " + call->account;
                // Creates the item with "replace": an item with the same attributes is
                // overwritten in the same step, so there is never a moment without one.
                secret_service_store(service_, itemSchema(), attributes, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                     value, call->cancellable, &Loop::onStored, call);
                secret_value_unref(value);
                break;
            }
        }
    }

    // Finds the item and loads its secret if it is unlocked; a locked one is unlocked below.
    void search(Call* call) {
        secret_service_search(service_, itemSchema(), call->attributes, SECRET_SEARCH_LOAD_SECRETS, call->cancellable,
                              &Loop::onSearched, call);
    }

    static void onSearched(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        Loop* loop = call->loop;
        GError* error = nullptr;
        GList* items = secret_service_search_finish(SECRET_SERVICE(source), result, &error);
        if (error) {
            const KeyringAnswer reason = reasonFor(error);
            g_error_free(error);
            loop->finish(call, failure(reason), true);
            return;
        }
        if (!items) {
            loop->finish(call, Outcome{true, std::nullopt, KeyringAnswer::NoItem}, false);
            return;
        }
        auto* item = SECRET_ITEM(items->data);
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(value, &length);
            Outcome found{true, std::string(bytes, length), KeyringAnswer::Found};
            secret_value_unref(value);
            g_list_free_full(items, g_object_unref);
            loop->finish(call, std::move(found), false);
            return;
        }
        const bool locked = secret_item_get_locked(item);
        const std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
        g_list_free_full(items, g_object_unref);
        if (!locked || !call->mayUnlock || loop->refused_.count(call->key())) {
            loop->finish(call, Outcome{true, std::nullopt, KeyringAnswer::LockedOrRefused}, false);
            return;
        }
        loop->unlock(call, path);
    }

    // Asks the keyring to unlock the item: at once, or through a prompt that it shows the user
    // (an unlock password, or "allow this application"). One prompt at a time.
    void unlock(Call* call, const std::string& itemPath) {
        call->mayUnlock = false;
        if (prompt_) {
            wait(call);
            return;
        }
        GDBusConnection* connection = g_dbus_proxy_get_connection(G_DBUS_PROXY(service_));
        g_dbus_connection_call(connection, g_dbus_proxy_get_name(G_DBUS_PROXY(service_)),
                               g_dbus_proxy_get_object_path(G_DBUS_PROXY(service_)), "org.freedesktop.Secret.Service",
                               "Unlock", g_variant_new_parsed("([%o],)", itemPath.c_str()), G_VARIANT_TYPE("(aoo)"),
                               G_DBUS_CALL_FLAGS_NONE, -1, call->cancellable, &Loop::onUnlockAsked, call);
    }

    static void onUnlockAsked(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        Loop* loop = call->loop;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            const KeyringAnswer reason = reasonFor(error);
            g_error_free(error);
            loop->finish(call, failure(reason), true);
            return;
        }
        const gchar* promptPath = nullptr;
        g_variant_get_child(reply, 1, "&o", &promptPath);
        const std::string path = promptPath;
        g_variant_unref(reply);
        if (path == "/") {  // unlocked without asking anyone
            loop->search(call);
            return;
        }
        if (loop->prompt_) {  // another read opened one meanwhile
            loop->wait(call);
            return;
        }
        loop->openPrompt(call, G_DBUS_CONNECTION(source), path);
    }

    void openPrompt(Call* call, GDBusConnection* connection, const std::string& path) {
        prompt_ = std::make_unique<Prompt>();
        prompt_->key = call->key();
        prompt_->path = path;
        prompt_->connection = G_DBUS_CONNECTION(g_object_ref(connection));
        gchar* owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service_));  // ours to free
        // Subscribed before the prompt is shown, so that a quick answer is not missed.
        prompt_->completedSignal =
            g_dbus_connection_signal_subscribe(connection, owner, kPromptInterface, "Completed", path.c_str(), nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, &Loop::onPromptCompleted, this, nullptr);
        g_free(owner);
        // The keyring leaving the bus ends the wait: nobody is left to answer.
        prompt_->nameWatch = g_bus_watch_name_on_connection(connection, g_dbus_proxy_get_name(G_DBUS_PROXY(service_)),
                                                            G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                            &Loop::onKeyringVanished, this, nullptr);
        prompt_->waiting.push_back(inFlight_.at(call));
        // The window id is empty: the keyring places its prompt itself.
        g_dbus_connection_call(connection, g_dbus_proxy_get_name(G_DBUS_PROXY(service_)), path.c_str(),
                               kPromptInterface, "Prompt", g_variant_new("(s)", ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               -1, call->cancellable, &Loop::onPromptShown, this);
    }

    // Gets the loop, not the call: a quick answer may have ended the call already.
    static void onPromptShown(GObject* source, GAsyncResult* result, gpointer data) {
        auto* loop = static_cast<Loop*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            const KeyringAnswer reason = reasonFor(error);
            g_error_free(error);
            // Unless it completed meanwhile, the prompt never opened: tell every waiting read.
            if (loop->prompt_ && !loop->prompt_->open) loop->endPrompt(failure(reason), true);
            return;
        }
        g_variant_unref(reply);
        if (!loop->prompt_ || loop->prompt_->open) return;  // already answered
        loop->prompt_->open = true;
        // The user is answering now: the reads' bounds no longer apply.
        for (const auto& waiting : loop->prompt_->waiting) loop->nowPrompting(waiting.get());
    }

    // A read of the item whose prompt is open waits for its answer.
    void wait(Call* call) {
        if (prompt_->key != call->key()) {
            // Another item's prompt is open: this one asks when that is over.
            finish(call, failure(KeyringAnswer::Prompting), false);
            return;
        }
        prompt_->waiting.push_back(inFlight_.at(call));
        if (prompt_->open) nowPrompting(call);
    }

    void nowPrompting(Call* call) {
        call->disarm();
        if (call->prompting) call->prompting();
    }

    static void onPromptCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, gpointer data) {
        auto* loop = static_cast<Loop*>(data);
        if (!loop->prompt_ || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)"))) return;
        gboolean dismissed = TRUE;
        g_variant_get_child(parameters, 0, "b", &dismissed);
        if (dismissed) {
            // Refused or cancelled: signed out, and not asked again in this run until the item
            // is written or removed through this store.
            loop->refused_.insert(loop->prompt_->key);
            loop->endPrompt(Outcome{true, std::nullopt, KeyringAnswer::LockedOrRefused}, false);
            return;
        }
        // Unlocked: every waiting read loads the secret, bounded again.
        std::vector<CallPtr> waiting = loop->closePrompt(false);
        for (const auto& call : waiting) {
            loop->arm(call.get());
            loop->search(call.get());
        }
    }

    static void onKeyringVanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* loop = static_cast<Loop*>(data);
        loop->endPrompt(failure(KeyringAnswer::NoAnswer), false);
        g_clear_object(&loop->service_);  // found again at the next call
    }

    // Ends the prompt and answers every read waiting for it; `dismiss` closes the keyring's
    // window too, when nobody is going to wait for it any longer.
    void endPrompt(const Outcome& outcome, bool dismiss) {
        if (!prompt_) return;
        for (const auto& call : closePrompt(dismiss)) finish(call.get(), outcome, false);
    }

    std::vector<CallPtr> closePrompt(bool dismiss) {
        std::unique_ptr<Prompt> prompt = std::move(prompt_);
        g_dbus_connection_signal_unsubscribe(prompt->connection, prompt->completedSignal);
        g_bus_unwatch_name(prompt->nameWatch);
        if (dismiss) {
            GDBusMessage* message =
                g_dbus_message_new_method_call(nullptr, prompt->path.c_str(), kPromptInterface, "Dismiss");
            g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
            g_dbus_connection_send_message(prompt->connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                           nullptr);
            g_object_unref(message);
        }
        g_object_unref(prompt->connection);
        return std::move(prompt->waiting);
    }

    static void onCleared(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        GError* error = nullptr;
        // FALSE without an error: nothing unlocked matched, which is fine...
        secret_service_clear_finish(SECRET_SERVICE(source), result, &error);
        if (error) {
            g_error_free(error);
            call->loop->finish(call, Outcome{}, true);
            return;
        }
        // ...unless a locked item is left, which clearing passes over.
        secret_service_search(SECRET_SERVICE(source), itemSchema(), call->attributes, SECRET_SEARCH_NONE,
                              call->cancellable, &Loop::onRemainingSearched, call);
    }

    static void onRemainingSearched(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        GError* error = nullptr;
        GList* items = secret_service_search_finish(SECRET_SERVICE(source), result, &error);
        const bool failed = error != nullptr;
        g_clear_error(&error);
        call->loop->finish(call, Outcome{!failed && !items, std::nullopt}, failed);
        g_list_free_full(items, g_object_unref);
    }

    static void onStored(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        GError* error = nullptr;
        const bool stored = secret_service_store_finish(SECRET_SERVICE(source), result, &error);
        g_clear_error(&error);
        call->loop->finish(call, Outcome{stored, std::nullopt}, !stored);
    }

    void finish(Call* call, Outcome outcome, bool serviceFailed) {
        // After a failure the next call opens the service afresh (it may have restarted).
        if (serviceFailed) g_clear_object(&service_);
        // A new sign-in or sign-out through this store may ask the user again.
        if (call->kind != Kind::Read && outcome.ok) refused_.erase(call->key());
        call->disarm();  // here, on the thread that would fire it
        call->done(std::move(outcome));
        inFlight_.erase(call);  // may destroy the call
        if (stopping_ && inFlight_.empty()) g_main_loop_quit(mainLoop_);
    }

    const guint readBoundMs_;
    const guint writeBoundMs_;
    GMainContext* const context_;
    GMainLoop* const mainLoop_;
    // Touched on the loop's thread only.
    SecretService* service_ = nullptr;
    std::map<Call*, CallPtr> inFlight_;
    std::unique_ptr<Prompt> prompt_;
    std::set<std::string> refused_;  // items whose prompt the user refused
    bool stopping_ = false;
    bool givenUp_ = false;
    std::mutex postedMutex_;
    std::vector<CallPtr> posted_;
    std::thread thread_;
};

SecretServiceStore::SecretServiceStore() : loop_(std::make_unique<Loop>(kReadBoundSeconds, kWriteBoundSeconds)) {}

SecretServiceStore::~SecretServiceStore() = default;

SecretLookup SecretServiceStore::lookup(const std::string& service, const std::string& account) {
    Outcome outcome = loop_->run(Kind::Read, service, account, {});
    return {std::move(outcome.bytes), outcome.reason};
}

void SecretServiceStore::giveUp() {
    loop_->requestGiveUp();
}

bool SecretServiceStore::remove(const std::string& service, const std::string& account) {
    return loop_->run(Kind::Remove, service, account, {}).ok;
}

bool SecretServiceStore::store(const std::string& service, const std::string& account, const std::string& secret) {
    return loop_->run(Kind::Store, service, account, secret).ok;
}

}  // namespace glucolamp
