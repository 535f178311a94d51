/*
 * Checks sign-ins against the one demo account and keeps the set of accepted tokens in memory,
 * guarded by a mutex. Tokens enter by a sign-in or directly through accept(), and several can be
 * valid at once.
 */
#include "Accounts.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace glucolamp::sample {
namespace {

std::string normalisedEmail(std::string email) {
    const auto first = email.find_first_not_of(" \t");
    const auto last = email.find_last_not_of(" \t");
    // For "  a@b " first is 2 and last is 4, which keeps three characters; an all-blank input has
    // neither and becomes empty.
    email = first == std::string::npos ? std::string() : email.substr(first, last - first + 1);
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

std::string newToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    for (int i = 0; i < 40; ++i) token += kHex[random() % 16];
    return token;
}

}  // namespace

std::optional<std::string> Accounts::signIn(const std::string& email, const std::string& password) {
    if (normalisedEmail(email) != kDemoEmail || password != kDemoPassword) return std::nullopt;
    auto token = newToken();
    // Called without the mutex held, because accept() takes it and std::mutex is not recursive.
    accept(token);
    return token;
}

void Accounts::accept(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.insert(token);
}

bool Accounts::accepts(const std::string& token) const {
    std::lock_guard lock(mutex_);
    // An empty token is refused even if accept() was given one.
    return !token.empty() && tokens_.count(token) != 0;
}

void Accounts::revoke(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.erase(token);
}

void Accounts::reset() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
}

}  // namespace glucolamp::sample
