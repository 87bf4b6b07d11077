#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/sync/sync_settings.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "support/temp_dir.h"

namespace tommerly::app {
class AppRoot;
}

namespace tommerly::testing {

// A platform with its own package and data folders, a world, and the log collected line by line.
struct LoggedLine {
    std::string Text;
    engine::LogLevel Level;
};

class AppHarness {
  public:
    AppHarness();
    ~AppHarness();

    TempDir Package;
    TempDir Data;
    engine::Platform Platform;
    std::unique_ptr<engine::World> World;
    std::vector<LoggedLine> Log;

    // Boots the real scene graph, with a sync service when given one.
    app::AppRoot& Boot(const std::optional<app::SyncSettings>& sync = std::nullopt);
    // Steps frames until `done` holds or the frame budget runs out; background work runs after each frame.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000);
    void Frames(int n);

    bool Logged(const std::string& text, engine::LogLevel level) const;
    bool LoggedContaining(const std::string& part) const;
    int Count(engine::LogLevel level) const;

  private:
    engine::Subscription _listening;
};

}  // namespace tommerly::testing
