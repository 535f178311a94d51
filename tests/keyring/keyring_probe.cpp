// One SecretServiceStore driven from standard input, for tests that put a real keyring with a
// prompt in front of it. Commands, one a line:
//   async   looks the item up, and again while the answer is Prompting (as the App does while
//           the keyring asks the user, only more often); the first other answer comes as a
//           line, while later commands are taken in
//   sync    one lookup; its answer comes as a line at once
//   store   stores the value of GLUCOLAMP_PROBE_TOKEN
// Answers: "<command> <reason> <secret>", the secret being "expected" when it equals
// GLUCOLAMP_PROBE_TOKEN, "other" when it does not and "none" without one; so the secret itself
// never appears. The item is service GLUCOLAMP_PROBE_SERVICE (default the application's), account
// "token". Ends at end of input: the store gives up, so that lookups still going answer no-answer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// How soon an async lookup looks again while the keyring asks the user: its line comes within
// this of the user's answer, before the next step of a test that drives the keyring's window.
constexpr auto kRecheck = std::chrono::milliseconds(100);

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
    std::vector<std::thread> lookups;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "async") {
            lookups.emplace_back([&] {
                glucolamp::SecretLookup found = store.lookup(service, "token");
                while (found.reason == glucolamp::KeyringAnswer::Prompting) {
                    std::this_thread::sleep_for(kRecheck);
                    found = store.lookup(service, "token");
                }
                answer("async", found);
            });
        } else if (command == "sync") {
            answer("sync", store.lookup(service, "token"));
        } else if (command == "store") {
            const bool stored = store.store(service, "token", expected);
            std::lock_guard lock(output);
            std::cout << "store " << (stored ? "ok" : "failed") << std::endl;
        }
    }
    store.giveUp();
    for (auto& lookup : lookups) lookup.join();
    return 0;
}
