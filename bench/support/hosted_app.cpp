#include "bench/support/hosted_app.h"

#include <filesystem>

#include "app/model/element_bundle.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/work/model_loader.h"

namespace tommerly::bench {

HostedApp::HostedApp(const std::string& package, const std::string& dataName, bool render) {
    platform.Log.SetPrinting(false);
    platform.PackageFolder = package;
    platform.DataFolder = (std::filesystem::temp_directory_path() / dataName).string();
    world = std::make_unique<engine::World>(platform);
    engine::HostOptions options;
    options.Headless = true;
    options.Render = render;
    options.Paced = false;
    host = std::make_unique<engine::AppHost>(platform, *world, options);
    host->Open();
    ar = std::make_unique<engine::DesktopAr>(platform);
    std::string error;
    ar->StandModel(package + "/model.glb", app::ElementBundle::FileUnitsToMetres, error);
    // Captures this, which is one reason the struct must not be copied or moved.
    host->BeforeFrame = [this](long) { ar->BeforeFrame(); };
}

HostedApp::~HostedApp() {
    // The host's frame hook reaches the device; both go before the world they draw.
    host->BeforeFrame = nullptr;
    ar.reset();
    host.reset();
    world.reset();
}

bool HostedApp::LoadToReady() {
    app::SceneBootstrap::Boot(*world);
    root = world->FindComponent<app::AppRoot>(true);
    if (!root) return false;
    bool ready = false;
    auto loaded = root->Ready.Subscribe([&] { ready = true; });
    // The frame limit turns a load that never finishes into a false return instead of an endless
    // loop.
    for (int i = 0; i < 100000 && !ready; ++i)
        host->Frame();
    return ready;
}

}  // namespace tommerly::bench
