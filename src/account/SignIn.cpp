#include "account/SignIn.h"

#include <utf8proc.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "net/JsonDepth.h"
#include "net/ServiceClient.h"
#include "net/WebAddress.h"
#include "settings/Settings.h"

namespace glucolamp {
namespace {

constexpr const char* kNoConnection = "Нет связи с сервером. Попробуйте ещё раз.";
constexpr const char* kWrongCredentials = "Неверная почта или пароль.";
constexpr const char* kCheckCredentials = "Проверьте почту и пароль (не короче 8 символов).";

// Spaces (every space separator) and the tab; an undecodable byte is not one.
bool isSpaceOrTab(utf8proc_int32_t c) {
    return c == '\t' || (c >= 0 && utf8proc_category(c) == UTF8PROC_CATEGORY_ZS);
}

}  // namespace

SignIn::Verdict SignIn::judge(const ServiceClient::Result& result) {
    if (!result) return {std::nullopt, kNoConnection};
    if (result->status == 401) return {std::nullopt, kWrongCredentials};
    if (result->status == 200) {
        const auto json = parseJsonWithin(result->body, kMaxAnswerDepth);
        if (json.is_object()) {
            const auto token = json.find("token");
            if (token != json.end() && token->is_string()) return {token->get<std::string>(), {}};
        }
    }
    return {std::nullopt, kCheckCredentials};
}

SignInForm SignIn::form(const std::string& message, const std::string& email) {
    SignInForm f;
    f.title = "Glucolamp — вход";
    f.message = message;
    f.email = email;
    f.emailPlaceholder = "Почта";
    f.passwordPlaceholder = "Пароль";
    f.signInButton = "Войти";
    f.cancelButton = "Отмена";
    f.signingIn = "Вход…";
    f.focusPassword = !email.empty();  // the known e-mail needs only its password
    return f;
}

std::string SignIn::hint(const std::string& url) {
    // The cabinet of the service the requests go to: the stored address, else the built-in one.
    return "Тот же аккаунт, что в личном кабинете " + hostOf(url) + ".";
}

std::string SignIn::trimmedEmail(std::string_view typed) {
    // Decoded forwards once; the kept text runs from the first to the last non-space.
    std::size_t keepFrom = typed.size();
    std::size_t keepTo = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(typed.data());
    for (std::size_t at = 0; at < typed.size();) {
        utf8proc_int32_t c = -1;
        auto length = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(typed.size() - at), &c);
        if (length <= 0) length = 1;
        if (!isSpaceOrTab(c)) {
            if (keepFrom == typed.size()) keepFrom = at;
            keepTo = at + static_cast<std::size_t>(length);
        }
        at += static_cast<std::size_t>(length);
    }
    if (keepFrom >= keepTo) return {};
    return std::string(typed.substr(keepFrom, keepTo - keepFrom));
}

std::string SignIn::requestBody(const std::string& email, const std::string& password) {
    // The device name the service records for the token: the value the service has always
    // received, kept on the wire because a service may check it.
    const nlohmann::json body = {{"email", email}, {"password", password}, {"device", "Mac"}};
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace glucolamp
