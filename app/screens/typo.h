#pragma once

#include <memory>
#include <string>

namespace tommerly::engine {
class Font;
class Platform;
}  // namespace tommerly::engine

namespace tommerly::app {

// The four font roles a text can have.
enum class FontRole { Display, Body, Mono, Hand };

// The app's font roles for one platform. Each role loads its font resource the first time it is asked for
// and keeps what came back (the face, or the built-in font when the face is missing), so a missing face is
// reported once per role, not once per label. A screen canvas's kit holds one (`Kit::Fonts`), shared by every
// canvas of its world. Main thread only.
class Typo {
  public:
    static constexpr const char* DisplayPath = "Fonts/Archivo";
    static constexpr const char* MonoPath = "Fonts/IBMPlexMono";
    static constexpr const char* HandPath = "Fonts/ArchitectsDaughter";

    explicit Typo(engine::Platform& platform) : _platform(platform) {}
    Typo(const Typo&) = delete;
    Typo& operator=(const Typo&) = delete;

    // All ordinary text.
    std::shared_ptr<engine::Font> Display() { return Get(_display, DisplayPath); }
    // Body text of the screens' own primitives: the same font object as `Display`.
    std::shared_ptr<engine::Font> Body() { return Display(); }
    // Numbers, codes and measures.
    std::shared_ptr<engine::Font> Mono() { return Get(_mono, MonoPath); }
    // The handwritten line under the wordmark.
    std::shared_ptr<engine::Font> Hand() { return Get(_hand, HandPath); }
    std::shared_ptr<engine::Font> For(FontRole role);
    // The engine's built-in font.
    std::shared_ptr<engine::Font> Fallback();
    // The font resource at `path`; when there is none, one warning and the built-in font (not kept: the roles
    // keep what they got).
    std::shared_ptr<engine::Font> Load(const std::string& path);

  private:
    struct Role {
        std::shared_ptr<engine::Font> font;
        bool loaded = false;  // kept even when null, so a missing face is reported once
    };
    std::shared_ptr<engine::Font> Get(Role& r, const char* path);

    engine::Platform& _platform;
    Role _display, _mono, _hand;
    std::shared_ptr<engine::Font> _fallback;
    bool _fallbackFetched = false;
};

}  // namespace tommerly::app
