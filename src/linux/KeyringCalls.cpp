/*
 * Carries out reads, stores and removals of one keyring item as chains of asynchronous libsecret
 * and D-Bus steps. begin() takes the session's connection or opens one, then run() starts the
 * first step; each completion returns through resume(), which releases the reference hold() made
 * for it. Every outcome goes through finish(), which gives the answer at most once and then tells
 * the session that the call has ended. The steps of a call share one cancellable, so its bound or
 * a cancel() reaches whichever step is under way.
 */
#include "linux/KeyringCalls.h"

#include <utility>

#include "linux/GlibMainQueue.h"
#include "linux/KeyringErrors.h"
#include "linux/KeyringSession.h"

namespace glucolamp {
namespace {

// Items are matched by service and account only, so an item written by another tool with the
// same two attributes is the same item.
const SecretSchema* itemSchema() {
    static const SecretSchema schema = [] {
        // Zeroed so that the attribute list ends at the first entry without a name, right after
        // the two set here.
        SecretSchema s{};
        s.name = "org.glucolamp.Glucolamp.Secret";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The class whose member function a step is.
template <class Step>
struct CallOf;
// Splits a member function pointer's type: for &KeyringRead::onSearched, Type is KeyringRead, the
// class resume() must cast to.
template <class Call>
struct CallOf<void (Call::*)(GObject*, GAsyncResult*)> {
    using Type = Call;
};

}  // namespace

template <auto Step>
void KeyringCall::resume(GObject* source, GAsyncResult* result, gpointer held) {
    using Call = typename CallOf<decltype(Step)>::Type;
    // Takes back the heap-allocated shared_ptr from hold(), so the call outlives the step's
    // function even if the session lets go of it meanwhile.
    const std::unique_ptr<std::shared_ptr<KeyringCall>> call(static_cast<std::shared_ptr<KeyringCall>*>(held));
    (static_cast<Call&>(**call).*Step)(source, result);
}

// attributes_ is built from item_, not from the parameter, which has been moved from by then; this
// relies on item_ being declared before attributes_.
KeyringCall::KeyringCall(KeyringSession& session, KeyringItem item, double boundSeconds)
    : session_(session),
      item_(std::move(item)),
      boundSeconds_(boundSeconds),
      cancellable_(g_cancellable_new()),
      attributes_(secret_attributes_build(itemSchema(), "service", item_.service.c_str(), "account",
                                          item_.account.c_str(), nullptr)) {}

KeyringCall::~KeyringCall() {
    if (attributes_) g_hash_table_unref(attributes_);
    g_object_unref(cancellable_);
    g_clear_object(&connection_);
}

void KeyringCall::begin() {
    if (SecretService* open = session_.connection()) {
        // A reference of the call's own keeps the connection valid until the destructor, whatever
        // the session does with its own.
        connection_ = SECRET_SERVICE(g_object_ref(open));
        run();
        return;
    }
    // A connection of our own rather than libsecret's shared one, which is bound to the main
    // context of whoever made it first.
    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable_,
                        resume<&KeyringCall::onOpened>, hold());
}

void KeyringCall::failWith(GError* error) {
    const KeyringAnswer reason = reasonFor(error);
    g_error_free(error);
    fail(reason);
}

void KeyringCall::onOpened(GObject*, GAsyncResult* result) {
    GError* error = nullptr;
    SecretService* opened = secret_service_open_finish(result, &error);
    if (!opened) {
        failWith(error);
        return;
    }
    // The call works with whichever connection adopt() returns, and takes its reference before
    // releasing the one that opening gave.
    connection_ = SECRET_SERVICE(g_object_ref(session_.adopt(opened)));
    g_object_unref(opened);
    run();
}

void KeyringCall::arm() {
    // A timer in the queue cannot be withdrawn, so each carries its number. After a second arm(),
    // armings_ is 2; the first timer still fires, finds 1 and does nothing. The weak pointer keeps
    // a timer from prolonging the life of a finished call.
    const unsigned armed = ++armings_;
    session_.queue().postAfter(boundSeconds_, [weak = weak_from_this(), armed] {
        const auto call = weak.lock();
        if (call && call->armings_ == armed) g_cancellable_cancel(call->cancellable_);
    });
}

void KeyringCall::cancel() {
    // The cancellable is never reset, so a step started after this fails too. The failure arrives
    // through the step's own callback, not from here.
    g_cancellable_cancel(cancellable_);
}

KeyringRead::KeyringRead(KeyringSession& session, KeyringItem item, double boundSeconds,
                         std::function<void(SecretLookup)> answer)
    : KeyringCall(session, std::move(item), boundSeconds), answer_(std::move(answer)) {}

void KeyringRead::run() {
    if (!attributes()) {
        finish({std::nullopt, KeyringAnswer::NoItem});
        return;
    }
    search(resume<&KeyringRead::onSearched>);
}

// Loads the secret of an unlocked item with it.
void KeyringRead::search(GAsyncReadyCallback then) {
    secret_service_search(connection(), itemSchema(), attributes(), SECRET_SEARCH_LOAD_SECRETS, cancellable(), then,
                          hold());
}

// Shared end of both searches. A secret that was loaded wins; otherwise a locked item leads to an
// unlock request, but only after the first search. An item still locked after unlocking therefore
// ends as LockedOrRefused instead of asking in a loop.
void KeyringRead::take(GObject* source, GAsyncResult* result, Unlock unlock) {
    GError* error = nullptr;
    GList* items = secret_service_search_finish(SECRET_SERVICE(source), result, &error);
    // The error is tested rather than the list, because a null list is also how an empty result
    // looks.
    if (error) {
        failWith(error);
        return;
    }
    if (!items) {
        finish({std::nullopt, KeyringAnswer::NoItem});
        return;
    }
    auto* found = SECRET_ITEM(items->data);
    if (SecretValue* value = secret_item_get_secret(found)) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // Copied by length, so zero bytes inside the secret survive, and copied before the value
        // that owns the bytes is released.
        SecretLookup lookup{std::string(bytes, length), KeyringAnswer::Found};
        secret_value_unref(value);
        g_list_free_full(items, g_object_unref);
        finish(std::move(lookup));
        return;
    }
    // The lock state and path are read now because freeing the list releases the item.
    const bool locked = secret_item_get_locked(found);
    const std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(found));
    g_list_free_full(items, g_object_unref);
    if (locked && unlock == Unlock::Ask && !session_.refused(item())) {
        askToUnlock(path);
        return;
    }
    finish({std::nullopt, KeyringAnswer::LockedOrRefused});
}

// The keyring unlocks the item at once, or through a prompt that it shows the user (an unlock
// password, or "allow this application"). One prompt at a time.
void KeyringRead::askToUnlock(const std::string& itemPath) {
    if (const auto prompt = session_.prompt()) {
        waitFor(*prompt);
        return;
    }
    auto* keyring = G_DBUS_PROXY(connection());
    // Calls the service's Unlock method directly, so that the prompt's path comes back here and
    // can be handed to the session. The reply holds the objects unlocked at once and that path.
    g_dbus_connection_call(g_dbus_proxy_get_connection(keyring), g_dbus_proxy_get_name(keyring),
                           g_dbus_proxy_get_object_path(keyring), "org.freedesktop.Secret.Service", "Unlock",
                           g_variant_new_parsed("([%o],)", itemPath.c_str()), G_VARIANT_TYPE("(aoo)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable(), resume<&KeyringRead::onUnlockAnswered>, hold());
}

void KeyringRead::onUnlockAnswered(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        failWith(error);
        return;
    }
    const gchar* promptPath = nullptr;
    // "&o" borrows the string from the reply, hence the copy before the reply is released.
    g_variant_get_child(reply, 1, "&o", &promptPath);
    const std::string path = promptPath;
    g_variant_unref(reply);
    if (path == "/") {  // unlocked without asking anyone
        search(resume<&KeyringRead::onSearchedAfterUnlock>);
        return;
    }
    if (const auto prompt = session_.prompt()) {  // another read opened one meanwhile
        waitFor(*prompt);
        return;
    }
    const auto prompt = session_.openPrompt(connection(), path, item());
    // Attached before the prompt opens, so the read is already waiting when an outcome arrives.
    prompt->attach(std::static_pointer_cast<KeyringRead>(shared_from_this()));
    prompt->open(cancellable());
}

// A read of the same item joins the open prompt and shares its outcome; a read of another item is
// answered at once.
void KeyringRead::waitFor(KeyringPrompt& prompt) {
    if (prompt.item() != item().key()) {  // this one asks when that prompt is over
        finish({std::nullopt, KeyringAnswer::Prompting});
        return;
    }
    prompt.attach(std::static_pointer_cast<KeyringRead>(shared_from_this()));
}

// The user is answering: the read says so, and the prompt stays open without it.
void KeyringRead::promptShown() {
    finish({std::nullopt, KeyringAnswer::Prompting});
}

void KeyringRead::promptEnded(const PromptEnd& end) {
    switch (end.kind) {
        case PromptEnd::Completed:  // unlocked: the secret is loaded, bounded again
            arm();
            search(resume<&KeyringRead::onSearchedAfterUnlock>);
            break;
        // A dismissal is a valid reply from the keyring, so unlike a failed prompt it is not
        // reported as a connection failure.
        case PromptEnd::Dismissed: finish({std::nullopt, KeyringAnswer::LockedOrRefused}); break;
        case PromptEnd::Failed: fail(end.failure); break;
    }
}

void KeyringRead::finish(SecretLookup lookup, bool connectionFailed) {
    // answer_ is emptied before it is called, so a later finish(), such as one after promptShown()
    // has answered, gives no second answer.
    if (answer_) std::exchange(answer_, {})(std::move(lookup));
    session_.ended(*this, connectionFailed);
}

void KeyringRead::fail(KeyringAnswer reason) {
    finish({std::nullopt, reason}, true);
}

KeyringWrite::KeyringWrite(KeyringSession& session, KeyringItem item, double boundSeconds,
                           std::function<void(bool)> answer)
    : KeyringCall(session, std::move(item), boundSeconds), answer_(std::move(answer)) {}

// The reason is dropped because a write answers only yes or no.
void KeyringWrite::fail(KeyringAnswer) {
    finish(false, true);
}

void KeyringWrite::finish(bool done, bool connectionFailed) {
    // The session learns of the change before the answer runs, so code started by the answer finds
    // it up to date. Successful removals are reported here too.
    if (done) session_.written(item());
    if (answer_) std::exchange(answer_, {})(done);
    session_.ended(*this, connectionFailed);
}

KeyringStore::KeyringStore(KeyringSession& session, KeyringItem item, double boundSeconds, std::string secret,
                           std::function<void(bool)> answer)
    : KeyringWrite(session, std::move(item), boundSeconds, std::move(answer)), secret_(std::move(secret)) {}

void KeyringStore::run() {
    if (!attributes()) {
        // Nothing can be stored under such names, but the connection is not to blame.
        finish(false, false);
        return;
    }
    // The explicit length keeps zero bytes in the secret, where -1 would stop at the first.
    SecretValue* value = secret_value_new(secret_.data(), static_cast<gssize>(secret_.size()), "text/plain");
    // Service "a" and account "b" give the label "a b"; it is for display and plays no part in
    // matching.
    const std::string label = item().service + " " + item().account;
    secret_service_store(connection(), itemSchema(), attributes(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                         cancellable(), resume<&KeyringStore::onStored>, hold());
    secret_value_unref(value);
}

void KeyringStore::onStored(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    const bool stored = secret_service_store_finish(SECRET_SERVICE(source), result, &error);
    g_clear_error(&error);
    finish(stored, !stored);
}

KeyringRemove::KeyringRemove(KeyringSession& session, KeyringItem item, double boundSeconds,
                             std::function<void(bool)> answer)
    : KeyringWrite(session, std::move(item), boundSeconds, std::move(answer)) {}

void KeyringRemove::run() {
    if (!attributes()) {
        // An item that cannot exist counts as removed, the opposite of what storing answers in
        // this case.
        finish(true, false);
        return;
    }
    secret_service_clear(connection(), itemSchema(), attributes(), cancellable(), resume<&KeyringRemove::onCleared>,
                         hold());
}

void KeyringRemove::onCleared(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    // FALSE without an error: nothing unlocked matched, which is fine...
    secret_service_clear_finish(SECRET_SERVICE(source), result, &error);
    if (error) {
        g_error_free(error);
        finish(false, true);
        return;
    }
    // ...unless a locked item is left, which clearing passes over.
    secret_service_search(SECRET_SERVICE(source), itemSchema(), attributes(), SECRET_SEARCH_NONE, cancellable(),
                          resume<&KeyringRemove::onRemainderSearched>, hold());
}

void KeyringRemove::onRemainderSearched(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    GList* items = secret_service_search_finish(SECRET_SERVICE(source), result, &error);
    const bool failed = error != nullptr;
    g_clear_error(&error);
    // An empty result gives finish(true, false), a remaining locked item finish(false, false), and
    // a failed search finish(false, true), since it leaves open whether anything remains.
    const bool removed = !failed && !items;
    g_list_free_full(items, g_object_unref);
    finish(removed, failed);
}

}  // namespace glucolamp
