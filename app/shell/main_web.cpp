// The phone build's start: the same app as app/main.cpp, in the page. The page's glue (web/tommerly.js)
// has by now fetched the app package into /package, restored the data folder /data from the browser's
// storage and turned the address's parameters into the program's arguments (a script given by address is
// fetched to a file first). The AR is the browser's (WebXR); `--ar simulated` stands the desktop's simulated
// phone in instead. A scripted run over WebXR keeps the simulated site too: a test runtime in the page
// answers its hit tests from it and moves its device as the script moves the simulated person.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/placement/placement_report.h"
#include "app/screens/drawing/drawing_commands.h"
#include "app/screens/guest/guest_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/command_line.h"
#include "app/shell/number_culture.h"
#include "app/shell/project_switch.h"
#include "app/shell/scene_bootstrap.h"
#include "app/shell/start_at.h"
#include "app/sync/sync_settings.h"
#include "core/common/device_culture.h"
#include "engine/ar/desktop_ar.h"
#include "engine/ar/device_commands.h"
#include "engine/ar/webxr_ar_device.h"
#include "engine/ar/webxr_site_bridge.h"
#include "engine/platform/app_host.h"
#include "engine/platform/device_locale.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "engine/script/basic_commands.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_runner.h"

using namespace tommerly;

namespace {

// Tells the page how the run ended (the test driver waits for it).
EM_JS(void, ReportEnd, (int code), {
    if (Module.onTommerlyEnd) Module.onTommerlyEnd(code);
});

// The page's own address up to its path ("https://host:port"), where the service that served it answers.
// clang-format off
EM_JS(char*, PageOriginText, (), {
    const origin = location.origin || "";
    const size = lengthBytesUTF8(origin) + 1;
    const out = _malloc(size);
    stringToUTF8(origin, out, size);
    return out;
});
// clang-format on

std::string PageOrigin() {
    char* origin = PageOriginText();
    std::string out = origin ? origin : "";
    std::free(origin);
    return out;
}

// Everything the run needs lives as long as the page: the frames run after main has returned.
struct Run {
    engine::Platform platform;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AppHost> host;
    std::unique_ptr<engine::DesktopAr> ar;
    std::unique_ptr<engine::WebXrArDevice> webXr;
    std::unique_ptr<engine::WebXrSiteBridge> siteForTests;
    engine::ScriptRunner script;
    std::unique_ptr<engine::BasicCommands> basics;
    std::unique_ptr<engine::DeviceCommands> person;
    std::unique_ptr<engine::ScreenCommands> screen;
    std::unique_ptr<app::DrawingCommands> drawing;
    std::string scriptName;
};

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = app::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Options) {
        std::fprintf(stderr, "tommerly: %s\n", parsed.Error.c_str());
        ReportEnd(2);
        return 2;
    }
    const auto& options = *parsed.Options;

    auto* run = new Run();  // kept for the page's lifetime
    engine::Platform& platform = run->platform;
    platform.PackageFolder = options.AssetsDir.empty() ? "/package" : options.AssetsDir;
    platform.DataFolder = options.DataDir.empty() ? "/data" : options.DataDir;
    // One thread: background work runs at once where it is posted.
    platform.Tasks.SetMode(engine::TaskRunner::Mode::Inline);
    // The browser's language decides how numbers are written, as a phone's settings do; --locale overrides.
    app::UseNumberCulture(
        platform, options.Locale ? *options.Locale : engine::DeviceLocale::FromBrowser(app::AppLocale));
    run->world = std::make_unique<engine::World>(platform);
    engine::World& world = *run->world;

    engine::HostOptions hostOptions;
    // A scripted run steps fixed frames, as the desktop's headless run does.
    hostOptions.Headless = !options.Script.empty();
    hostOptions.Render = !options.NoRender;
    run->host = std::make_unique<engine::AppHost>(platform, world, hostOptions);
    engine::AppHost& host = *run->host;
    host.Open();
    const std::string shots = options.ScreenshotDir;

    run->ar = std::make_unique<engine::DesktopAr>(platform, options.SiteSeed.value_or(1));
    engine::DesktopAr& ar = *run->ar;
    std::string arError;
    if (!ar.StandModel(platform.PackageFolder + "/model.glb", app::ElementBundle::FileUnitsToMetres, arError))
        platform.Log.Warning("[Tommerly] simulated site without the house: " + arError);
    if (options.Ar != app::CommandLine::ArKind::Simulated) {
        // The browser's AR: the simulated phone stays only as the test runtime's world.
        run->webXr = std::make_unique<engine::WebXrArDevice>(platform);
        platform.Ar = run->webXr.get();
        if (!options.Script.empty())
            run->siteForTests = std::make_unique<engine::WebXrSiteBridge>(ar.Device());
    } else if (options.Script.empty()) {
        ar.UseKeys(platform.Input);
    }

    run->basics = std::make_unique<engine::BasicCommands>(platform.Log);
    run->person = std::make_unique<engine::DeviceCommands>(ar.Device(), platform);
    run->screen = std::make_unique<engine::ScreenCommands>(
        engine::ScreenCommands::Deps{world, platform, shots, [&host] { return host.DrawsPixels(); },
                                     [&host](const std::string& path) { host.CaptureNextFrame(path); }});
    run->drawing = std::make_unique<app::DrawingCommands>(world, ar.Device());
    engine::ScriptRunner& script = run->script;
    script.Add(*run->basics);
    script.Add(*run->person);
    script.Add(*run->screen);
    script.Add(*run->drawing);
    run->scriptName = options.Script;
    if (!options.Script.empty())
        if (auto scriptError = script.LoadFile(options.Script)) {
            std::fprintf(stderr, "tommerly: %s\n", scriptError->c_str());
            ReportEnd(2);
            return 2;
        }
    host.BeforeFrame = [run, frameSeconds = hostOptions.FrameSeconds](long) {
        run->ar->BeforeFrame();
        if (run->siteForTests) run->siteForTests->Advance(frameSeconds);
        if (run->ar->ModelSettled()) run->script.BeforeFrame(frameSeconds);
        if (run->script.HasScript() && run->script.Ended()) run->host->Quit();
    };
    host.SetFrameLimit(options.Frames ? *options.Frames : script.HasScript() ? 60 * 600 : -1);

    const auto sync = app::SyncSettings::Resolve(platform, options.SyncUrl, options.Token);
    // A guest link is redeemed at the service that served the page, unless another is named.
    std::optional<std::string> service = options.SyncUrl;
    if (!service && options.GuestCode) service = PageOrigin();
    app::ProjectSwitch::AddTo(world, service, sync);
    app::SceneBootstrap::Boot(world, sync);
    auto* root = world.FindComponent<app::AppRoot>(true);
    if (root && (options.Persona || options.Open))
        if (auto refused =
                app::StartAt::Apply(root->SignedIn(), platform.Log, options.Persona, options.Open)) {
            std::fprintf(stderr, "tommerly: %s\n", refused->c_str());
            ReportEnd(2);
            return 2;
        }
    if (root && options.Open) app::SceneBootstrap::StartInAr(world);
    if (options.GuestCode)
        if (auto* guest = world.FindComponent<app::GuestUi>(true)) guest->Open(*options.GuestCode);

    host.Ended = [run, report = options.ReportPlacement] {
        if (report) {
            // Over WebXR the test runtime tracks the site exactly: its space is the site's.
            engine::SimulatedArDevice& device = run->ar->Device();
            const bool webXr = run->webXr != nullptr;
            run->platform.Log.Info(
                app::PlacementReport::Of(*run->world, device.Site(), [&device, webXr](glm::vec3 p) {
                    return webXr ? p : device.SiteToSessionPoint(p);
                }).Line());
        }
        if (!run->script.HasScript()) return ReportEnd(0);
        run->script.RunEnded();
        if (run->script.Failure())
            run->platform.Log.Error("[script] " + run->scriptName + ", " + *run->script.Failure());
        ReportEnd(run->script.ExitCode());
    };
    host.Run();
    return 0;
}
