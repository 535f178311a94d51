#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace glucolamp::sample {

// The one demo account and the tokens issued to it. Shared by the server's threads.
class Accounts {
public:
    static constexpr const char* kDemoEmail = "demo@glucolamp.org";
    static constexpr const char* kDemoPassword = "glucolamp";

    // A new token for the right e-mail (any case, spaces around ignored) and password.
    std::optional<std::string> signIn(const std::string& email, const std::string& password);
    void accept(const std::string& token);
    bool accepts(const std::string& token) const;
    void revoke(const std::string& token);
    void reset();

private:
    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
};

}  // namespace glucolamp::sample
