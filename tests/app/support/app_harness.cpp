/*
 * Runs a world on a platform with its own folders and a captured log, one fixed-length frame at a
 * time. In each frame the world steps, input closes its frame, and pending background work runs
 * last, so the world first sees its results in the next frame.
 */
#include "app/support/app_harness.h"

#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"

namespace tommerly::testing {

AppHarness::AppHarness() {
    Platform.Log.SetPrinting(false);
    Platform.PackageFolder = Package.Path();
    Platform.DataFolder = Data.Path();
    // Background work (reads, parses) runs between frames: a test decides in which frame it ends.
    Platform.Tasks.SetMode(engine::TaskRunner::Mode::Stepped);
    _listening = Platform.Log.Listen([this](const std::string& m, const std::string&, engine::LogLevel l) {
        Log.push_back({m, l});
    });
    World = std::make_unique<engine::World>(Platform);
}

AppHarness::~AppHarness() {
    // Left to the reverse order of the members, `Log` and `_listening` would go before the world
    // does.
    World.reset();
}

app::AppRoot& AppHarness::Boot(const std::optional<app::SyncSettings>& sync) {
    app::SceneBootstrap::Boot(*World, sync);
    return *World->FindComponent<app::AppRoot>(true);
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last, so a result from the final frame still counts.
bool AppHarness::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        World->Step(1.0f / 60.0f);
        Platform.Input.EndFrame();
        Platform.Tasks.RunPending();
    }
    return done();
}

void AppHarness::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        World->Step(1.0f / 60.0f);
        Platform.Input.EndFrame();
        Platform.Tasks.RunPending();
    }
}

bool AppHarness::Logged(const std::string& text, engine::LogLevel level) const {
    for (const auto& l : Log)
        if (l.Text == text && l.Level == level) return true;
    return false;
}

bool AppHarness::LoggedContaining(const std::string& part) const {
    for (const auto& l : Log)
        if (l.Text.find(part) != std::string::npos) return true;
    return false;
}

int AppHarness::Count(engine::LogLevel level) const {
    int n = 0;
    for (const auto& l : Log)
        n += l.Level == level;
    return n;
}

}  // namespace tommerly::testing
