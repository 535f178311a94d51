// The settings file: whatever bytes it holds, every typed read gives a value or nothing, and a
// write leaves a JSON object holding the written value, with the old bytes kept aside when
// they were not one. The file lives on a memory file system, one folder per process, reused.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "linux/SettingsFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    // Never destroyed: the exit handler below still needs it.
    static const fs::path* path = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* made = new fs::path(base / ("glucolamp-fuzz-settings." + std::to_string(::getpid())));
        fs::create_directories(*made);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
        });
        return made;
    }();
    return *path;
}

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = folder() / "settings.json";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path(), ignored);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    glucolamp::SettingsFile settings(file);
    for (const char* key : {"url", "email"}) (void)settings.string(key);
    for (const char* key : {"notify", "panel", "panelLocked"}) (void)settings.boolean(key);

    // The first byte picks the write, so both kinds of value get written over every input.
    const bool asBoolean = size > 0 && (data[0] & 1);
    const bool written = asBoolean ? settings.setBoolean("panel", false) : settings.setString("email", "a@b.c");
    check(written);
    if (asBoolean)
        check(settings.boolean("panel") == false);
    else
        check(settings.string("email") == "a@b.c");
    check(nlohmann::json::parse(contentOf(file), nullptr, false).is_object());

    // A file that did not hold a JSON object is kept aside, byte for byte.
    const auto parsed = nlohmann::json::parse(bytes, nullptr, false);
    std::size_t entries = 0;
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(folder())) {
        ++entries;
        if (entry.path() != file) keptAside = contentOf(entry.path()) == bytes;
    }
    const bool wasObject = !parsed.is_discarded() && parsed.is_object();
    check(entries == 1 || (entries == 2 && keptAside));  // an object nested too deep is kept aside too
    check(wasObject || entries == 2);
    return 0;
}
