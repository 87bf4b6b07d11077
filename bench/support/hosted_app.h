#pragma once

#include <memory>
#include <string>

#include "engine/ar/desktop_ar.h"
#include "engine/platform/app_host.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"

namespace tommerly::app {
class AppRoot;
}

namespace tommerly::bench {

// The program's own pieces for a benchmark that measures its frames: a headless host (offscreen GL, or the
// null backend), the simulated AR device with the package's house on its site, the scene as the program
// builds it, frames as fast as they come.
struct HostedApp {
    engine::Platform platform;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AppHost> host;
    std::unique_ptr<engine::DesktopAr> ar;
    app::AppRoot* root = nullptr;

    // `package` is the package folder; the data goes to a temporary folder called `dataName`.
    HostedApp(const std::string& package, const std::string& dataName, bool render);
    HostedApp(const HostedApp&) = delete;
    HostedApp& operator=(const HostedApp&) = delete;
    ~HostedApp();

    // Boots the scene and runs frames until the load says "klar"; false when it never does.
    bool LoadToReady();
};

}  // namespace tommerly::bench
