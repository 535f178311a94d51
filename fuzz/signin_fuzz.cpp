// The sign-in answer: whatever curl's output holds, one attempt either stores a token and ends
// the dialog, or ends without a token (an empty one), or asks again with one of the three
// failure messages. The input is curl's whole output (body, line feed, status) for the sign-in
// request; the requests that follow it get no answer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "account/SignIn.h"
#include "app/App.h"
#include "fake/FakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::set<std::string> failures = {
        "Нет связи с сервером. Попробуйте ещё раз.",
        "Неверная почта или пароль.",
        "Проверьте почту и пароль (не короче 8 символов).",
    };
    const std::string output(reinterpret_cast<const char*>(data), size);
    glucolamp::fake::FakePlatform fake;  // fresh each time: the fakes record every call
    bool answered = false;
    fake.processes.setScript([&](const glucolamp::ChildRun& run) -> std::optional<std::string> {
        const bool login = !run.args.empty() && run.args.back().ends_with(glucolamp::SignIn::kPath);
        if (!login || answered) return std::string("\n000");
        answered = true;
        return output;
    });
    fake.dialog.queueSignIn("a@b.c", "password");  // then the queue is empty: the user cancels

    const std::shared_ptr<glucolamp::App> app = glucolamp::App::create(fake.platform);
    app->signIn();
    fake.settle();

    const auto& forms = fake.dialog.forms;
    if (!fake.settings.token().empty()) {
        if (forms.size() != 1) std::abort();  // a stored token ends the dialog
    } else if (forms.size() == 2) {
        if (!failures.count(forms[1].message)) std::abort();
    } else if (forms.size() != 1) {
        std::abort();
    }
    return 0;
}
