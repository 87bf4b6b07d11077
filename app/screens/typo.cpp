#include "app/screens/typo.h"

#include "engine/platform/platform.h"
#include "engine/ui/font.h"

namespace tommerly::app {

namespace {
struct Role {
    std::shared_ptr<engine::Font> font;
    bool loaded = false;  // kept even when null, so a missing face is reported once
};
struct Cache {
    Role display, mono, hand;
    std::shared_ptr<engine::Font> fallback;
    bool fallbackFetched = false;
};
std::shared_ptr<engine::Font> Get(Role& r, engine::Platform& platform, const char* path) {
    if (!r.loaded) {
        r.font = Typo::Load(platform, path);
        r.loaded = true;
    }
    return r.font;
}
Cache& TheCache() {
    static Cache c;
    return c;
}
}  // namespace

std::shared_ptr<engine::Font> Typo::Fallback() {
    Cache& c = TheCache();
    if (!c.fallbackFetched) {
        c.fallback = engine::Font::BuiltIn();
        c.fallbackFetched = true;
    }
    return c.fallback;
}

std::shared_ptr<engine::Font> Typo::Load(engine::Platform& platform, const std::string& path) {
    std::string error;
    if (auto font = engine::Font::FromResource(platform.PackageFolder, path, error)) return font;
    platform.Log.Warning(
        "[Tommerly] font " + path +
        " is missing — falling back to the built-in one. The app works; it just looks wrong.");
    return Fallback();
}

std::shared_ptr<engine::Font> Typo::Display(engine::Platform& platform) {
    return Get(TheCache().display, platform, DisplayPath);
}

std::shared_ptr<engine::Font> Typo::Mono(engine::Platform& platform) {
    return Get(TheCache().mono, platform, MonoPath);
}

std::shared_ptr<engine::Font> Typo::Hand(engine::Platform& platform) {
    return Get(TheCache().hand, platform, HandPath);
}

void Typo::Reset() {
    TheCache() = Cache{};
}

}  // namespace tommerly::app
