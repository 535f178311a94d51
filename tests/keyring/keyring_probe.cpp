// One SecretServiceStore driven from standard input, for tests that put a real keyring with a
// prompt in front of it. Commands, one a line:
//   async   starts a lookup that may prompt; its answer comes as a line when it is over
//   sync    a bounded lookup; its answer comes as a line at once
//   store   stores the value of GLUCOLAMP_PROBE_TOKEN
// Answers: "<command> <reason> <secret>", the secret being "expected" when it equals
// GLUCOLAMP_PROBE_TOKEN, "other" when it does not and "none" without one; so the secret itself
// never appears. The item is service GLUCOLAMP_PROBE_SERVICE (default the application's), account
// "token". Ends at end of input.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "linux/SecretServiceStore.h"

namespace {

const char* reasonName(glucolamp::KeyringAnswer reason) {
    using glucolamp::KeyringAnswer;
    switch (reason) {
        case KeyringAnswer::Found: return "found";
        case KeyringAnswer::NoItem: return "no-item";
        case KeyringAnswer::LockedOrRefused: return "locked-or-refused";
        case KeyringAnswer::Prompting: return "prompting";
        case KeyringAnswer::NoKeyring: return "no-keyring";
        case KeyringAnswer::NoAnswer: return "no-answer";
    }
    return "?";
}

std::string variable(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

}  // namespace

int main() {
    const std::string expected = variable("GLUCOLAMP_PROBE_TOKEN", "");
    const std::string service = variable("GLUCOLAMP_PROBE_SERVICE", "org.glucolamp.Glucolamp");
    std::mutex output;
    const auto answer = [&](const std::string& command, const glucolamp::SecretLookup& found) {
        const char* secret = !found.bytes ? "none" : *found.bytes == expected ? "expected" : "other";
        std::lock_guard lock(output);
        std::cout << command << ' ' << reasonName(found.reason) << ' ' << secret << std::endl;
    };
    glucolamp::SecretServiceStore store;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "async") {
            store.lookupAsync(service, "token", [&](glucolamp::SecretLookup found) { answer("async", found); });
        } else if (command == "sync") {
            answer("sync", store.lookup(service, "token"));
        } else if (command == "store") {
            const bool stored = store.store(service, "token", expected);
            std::lock_guard lock(output);
            std::cout << "store " << (stored ? "ok" : "failed") << std::endl;
        }
    }
    return 0;
}
