#include "app/App.h"
#include "net/Net.h"
#include "settings/Settings.h"

// The poll of the current reading and the status display.
namespace glucolamp {

void App::fetch() {
    if (fetching) return;
    if (Settings::token().empty()) {
        data.clear();
        lastError = "войдите в аккаунт";
        render();
        return;
    }
    fetching = true;
    queue.submit([self = shared_from_this()] {
        auto result = Net::request("/api/v1/current");
        self->platform.main.post([self, result = std::move(result)] {
            self->fetching = false;
            // Handling of the result lands with the poll.
            (void)result;
            self->render();
        });
    });
}

void App::render() {
    const std::string title = shortText();
    item.setTitle(title, TextStyle{Font{Font::Family::MonospacedDigits, 13, Font::Weight::Medium},
                                   Color::named(Color::Name::SecondaryLabel)});
    item.setTooltip(tooltip());
    panel.show(title, Color::srgb(0.22, 0.25, 0.32, 0.92), Color::named(Color::Name::White));
    panel.setTooltip(tooltip());
}

std::string App::shortText() const {
    return "—";
}
std::string App::tooltip() const {
    return "Glucolamp: " + lastError;
}
std::optional<std::int64_t> App::measurementAge(Time) const {
    return std::nullopt;
}

}  // namespace glucolamp
