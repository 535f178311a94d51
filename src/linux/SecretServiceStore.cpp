#include "linux/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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
};

}  // namespace

// A GLib main loop on a thread of its own: every libsecret call starts there, asynchronously,
// with a cancellable that a timer fires at its kind's bound. Callers wait for the outcome a
// little longer than the bound and give up after that.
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

    Outcome run(Kind kind, const std::string& service, const std::string& account, const std::string& secret) {
        auto call = std::make_shared<Call>();
        call->loop = this;
        call->kind = kind;
        call->service = service;
        call->account = account;
        call->secret = secret;
        auto outcome = call->promise.get_future();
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
        const auto callerWait = std::chrono::milliseconds(boundMs(kind) + 1000);
        if (outcome.wait_for(callerWait) != std::future_status::ready) return Outcome{};
        return outcome.get();
    }

private:
    struct Call {
        Loop* loop = nullptr;
        Kind kind = Kind::Read;
        std::string service;
        std::string account;
        std::string secret;
        std::promise<Outcome> promise;
        GCancellable* cancellable = g_cancellable_new();
        GSource* timer = nullptr;
        GHashTable* attributes = nullptr;

        ~Call() {
            if (attributes) g_hash_table_unref(attributes);
            if (timer) {
                g_source_destroy(timer);
                g_source_unref(timer);
            }
            g_object_unref(cancellable);
        }
    };
    using CallPtr = std::shared_ptr<Call>;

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
        for (const auto& call : calls) start(call);
    }

    void work() {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(mainLoop_);
        g_clear_object(&service_);
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    void stop() {
        stopping_ = true;
        if (inFlight_.empty()) {
            g_main_loop_quit(mainLoop_);
            return;
        }
        // A cancel may finish its call at once, which changes inFlight_: take the list first.
        std::vector<CallPtr> calls;
        for (const auto& entry : inFlight_) calls.push_back(entry.second);
        for (const auto& call : calls) g_cancellable_cancel(call->cancellable);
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

    void start(const CallPtr& call) {
        if (stopping_) {
            call->promise.set_value(Outcome{});
            return;
        }
        inFlight_[call.get()] = call;
        call->timer = g_timeout_source_new(boundMs(call->kind));
        g_source_set_callback(
            call->timer,
            [](gpointer data) {
                g_cancellable_cancel(static_cast<GCancellable*>(data));
                return G_SOURCE_REMOVE;
            },
            g_object_ref(call->cancellable), g_object_unref);
        g_source_attach(call->timer, context_);
        if (service_) {
            begin(call.get());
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
            g_clear_error(&error);
            call->loop->finish(call, Outcome{}, true);
            return;
        }
        Loop* loop = call->loop;
        if (loop->service_)
            g_object_unref(opened);  // another call opened one meanwhile
        else
            loop->service_ = opened;
        loop->begin(call);
    }

    void begin(Call* call) {
        call->attributes = secret_attributes_build(itemSchema(), "service", call->service.c_str(), "account",
                                                   call->account.c_str(), nullptr);
        GHashTable* attributes = call->attributes;
        if (!attributes) {  // not UTF-8: no such item can exist
            finish(call, Outcome{call->kind != Kind::Store, std::nullopt}, false);
            return;
        }
        switch (call->kind) {
            case Kind::Read:
                // No SECRET_SEARCH_UNLOCK: a locked keyring reads as nothing instead of prompting.
                secret_service_search(service_, itemSchema(), attributes, SECRET_SEARCH_LOAD_SECRETS, call->cancellable,
                                      &Loop::onSearched, call);
                break;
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

    static void onSearched(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<Call*>(data);
        GError* error = nullptr;
        GList* items = secret_service_search_finish(SECRET_SERVICE(source), result, &error);
        if (error) {
            g_error_free(error);
            call->loop->finish(call, Outcome{}, true);
            return;
        }
        Outcome outcome{true, std::nullopt};
        if (items) {
            if (SecretValue* value = secret_item_get_secret(SECRET_ITEM(items->data))) {
                gsize length = 0;
                const gchar* bytes = secret_value_get(value, &length);
                outcome.bytes = std::string(bytes, length);
                secret_value_unref(value);
            }
        }
        g_list_free_full(items, g_object_unref);
        call->loop->finish(call, std::move(outcome), false);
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
        g_source_destroy(call->timer);  // here, on the thread that would fire it
        call->promise.set_value(std::move(outcome));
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
    bool stopping_ = false;
    std::mutex postedMutex_;
    std::vector<CallPtr> posted_;
    std::thread thread_;
};

SecretServiceStore::SecretServiceStore() : loop_(std::make_unique<Loop>(kReadBoundSeconds, kWriteBoundSeconds)) {}

SecretServiceStore::~SecretServiceStore() = default;

SecretLookup SecretServiceStore::lookup(const std::string& service, const std::string& account) {
    Outcome outcome = loop_->run(Kind::Read, service, account, {});
    return {outcome.ok, std::move(outcome.bytes)};
}

bool SecretServiceStore::remove(const std::string& service, const std::string& account) {
    return loop_->run(Kind::Remove, service, account, {}).ok;
}

bool SecretServiceStore::store(const std::string& service, const std::string& account, const std::string& secret) {
    return loop_->run(Kind::Store, service, account, secret).ok;
}

}  // namespace glucolamp
