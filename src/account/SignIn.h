#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/ServiceClient.h"
#include "platform/SignInDialog.h"

namespace glucolamp {

// What the sign-in dialog asks and how the service's answer is read. The dialog loop (ask, send
// the request on the work queue, ask again with the reason or store the token) is the App's.
// The password lives only in the dialog's answer and the request body.
class SignIn {
public:
    static constexpr const char* kPath = "/api/v1/auth/login";

    // What one answer means: a token ends the loop (an empty one stores nothing), otherwise the
    // message for the next attempt.
    struct Verdict {
        std::optional<std::string> token;
        std::string message;
    };
    static Verdict judge(const ServiceClient::Result& result);

    // One attempt's form: the message (the hint, or why the last attempt failed) and the e-mail
    // to show; the focus goes to the password when the e-mail is known.
    static SignInForm form(const std::string& message, const std::string& email);
    // "Тот же аккаунт, что в личном кабинете <host of the address the requests go to>."
    static std::string hint(const std::string& url);
    // The typed e-mail without the spaces and tabs around it (line breaks stay).
    static std::string trimmedEmail(std::string_view typed);
    // The JSON body: email, password and device, texts unchanged. A byte sequence that is not
    // UTF-8 is sent as U+FFFD, since JSON cannot carry it.
    static std::string requestBody(const std::string& email, const std::string& password);
};

}  // namespace glucolamp
