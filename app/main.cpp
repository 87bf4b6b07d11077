#include <chrono>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "app/shell/command_line.h"
#include "app/shell/scene_bootstrap.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"

using namespace tommerly;

int main(int argc, char** argv) {
    std::string error;
    const auto options = app::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tommerly: %s\n%s", error.c_str(), app::CommandLine::Usage().c_str());
        return 2;
    }
    if (options->Help) {
        std::fputs(app::CommandLine::Usage().c_str(), stdout);
        return 0;
    }

    engine::Platform platform;
    platform.PackageFolder = options->AssetsDir.empty() ? TOMMERLY_ASSETS_DIR : options->AssetsDir;
    platform.DataFolder = options->DataDir.empty() ? app::CommandLine::DefaultDataDir() : options->DataDir;

    engine::World world(platform);
    app::SceneBootstrap::Boot(world);

    // Frames keep the phone's pace, 60 a second, so background reads finish within as many frames as on a
    // device.
    const int frames = options->Frames.value_or(600);
    const auto frameLength = std::chrono::microseconds(1'000'000 / 60);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        world.Step(1.0f / 60.0f);
        platform.Input.EndFrame();
        next += frameLength;
        std::this_thread::sleep_until(next);
    }
    return 0;
}
