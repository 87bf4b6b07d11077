/*
 * Turns a font role into a font: a role loads through Get on first use and keeps the result, and a
 * face that cannot be loaded gives the built-in font instead.
 */
#include "app/screens/typo.h"

#include "engine/platform/platform.h"
#include "engine/ui/font.h"

namespace tommerly::app {

std::shared_ptr<engine::Font> Typo::Get(Role& r, const char* path) {
    if (!r.loaded) {
        r.font = Load(path);
        r.loaded = true;
    }
    return r.font;
}

std::shared_ptr<engine::Font> Typo::For(FontRole role) {
    switch (role) {
        case FontRole::Display:
        case FontRole::Body:
            return Display();
        case FontRole::Mono:
            return Mono();
        case FontRole::Hand:
            return Hand();
    }
    // Reached only by a value outside the four roles, since the switch returns for each of them.
    return Display();
}

std::shared_ptr<engine::Font> Typo::Fallback() {
    // A separate flag, so even a null built-in font is not fetched again.
    if (!_fallbackFetched) {
        _fallback = engine::Font::BuiltIn();
        _fallbackFetched = true;
    }
    return _fallback;
}

std::shared_ptr<engine::Font> Typo::Load(const std::string& path) {
    std::string error;
    if (auto font = engine::Font::FromResource(_platform.PackageFolder, path, error)) return font;
    _platform.Log.Warning(
        "[Tommerly] font " + path +
        " is missing — falling back to the built-in one. The app works; it just looks wrong.");
    return Fallback();
}

}  // namespace tommerly::app
