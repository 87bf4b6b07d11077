#pragma once

#include <memory>
#include <string>

namespace tommerly::engine {
class Font;
class Platform;
}  // namespace tommerly::engine

namespace tommerly::app {

// The app's four font roles. Each role loads its font resource the first time it is asked for and keeps
// what came back for the life of the process, so a missing face is reported once per role, not per label.
// Main thread only.
class Typo {
  public:
    static constexpr const char* DisplayPath = "Fonts/Archivo";
    static constexpr const char* MonoPath = "Fonts/IBMPlexMono";
    static constexpr const char* HandPath = "Fonts/ArchitectsDaughter";

    // All ordinary text.
    static std::shared_ptr<engine::Font> Display(engine::Platform& platform);
    // Body text of the screens' own primitives: the same font object as `Display`.
    static std::shared_ptr<engine::Font> Body(engine::Platform& platform) { return Display(platform); }
    // Numbers, codes and measures.
    static std::shared_ptr<engine::Font> Mono(engine::Platform& platform);
    // The handwritten line under the wordmark.
    static std::shared_ptr<engine::Font> Hand(engine::Platform& platform);
    // The engine's built-in font.
    static std::shared_ptr<engine::Font> Fallback();
    // The font resource at `path`; when there is none, one warning and the built-in font.
    static std::shared_ptr<engine::Font> Load(engine::Platform& platform, const std::string& path);

    // Forgets every cached font, so the next use loads again (for tests that change the package folder).
    static void Reset();
};

}  // namespace tommerly::app
