#pragma once

#include <string>
#include <string_view>

#include "platform/SignInDialog.h"

namespace glucolamp {

class Net;
class Settings;

// The sign-in dialog loop: ask for the e-mail and password, send them to the service, store
// the token it returns; on a refusal or no answer, ask again with the reason, until the user
// signs in or cancels. The password lives only in the dialog's answer and the request body.
// Runs on the main thread and blocks it during the request.
class SignIn {
public:
    SignIn(SignInDialog& dialog, Settings& settings, Net& net) : dialog_(dialog), settings_(settings), net_(net) {}

    // Returns when the user has signed in or cancelled: the token the service gave, for the
    // caller to store (the keyring is not written here, on the window's thread); empty when
    // cancelled, or when the service gave an empty one.
    std::string run();

    // "Тот же аккаунт, что в личном кабинете <host of the address the requests go to>."
    std::string hint();
    // The typed e-mail without the spaces and tabs around it (line breaks stay).
    static std::string trimmedEmail(std::string_view typed);
    // The JSON body: email, password and device, texts unchanged. A byte sequence that is not
    // UTF-8 is sent as U+FFFD, since JSON cannot carry it.
    static std::string requestBody(const std::string& email, const std::string& password);

private:
    SignInDialog& dialog_;
    Settings& settings_;
    Net& net_;
};

}  // namespace glucolamp
