#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop/site_marks.h"
#include "app/model/element_bundle.h"
#include "app/placement/placement_report.h"
#include "app/placement/sill_plate_site.h"
#include "app/screens/check/check_keys.h"
#include "app/screens/drawing/drawing_commands.h"
#include "app/screens/guest/guest_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/command_line.h"
#include "app/shell/number_culture.h"
#include "app/shell/project_switch.h"
#include "app/shell/scene_bootstrap.h"
#include "app/shell/start_at.h"
#include "app/sync/sync_settings.h"
#include "app/work/model_loader.h"
#include "core/common/device_culture.h"
#include "engine/ar/desktop_ar.h"
#include "engine/ar/device_commands.h"
#include "engine/ar/site_pane.h"
#include "engine/ar/site_pane_commands.h"
#include "engine/platform/app_host.h"
#include "engine/platform/device_locale.h"
#include "engine/platform/gl_context_start.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/orbit_view.h"
#include "engine/render/render_backend.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/script/basic_commands.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_runner.h"

using namespace tommerly;

namespace {

// Once the model has loaded: one picture of it from the drawing's default view, then everything as it was.
void PictureOfTheModel(engine::World& world, engine::AppHost& host, app::AppRoot& root,
                       const std::string& file) {
    root.Ready.Add([&world, &host, &root, file] {
        engine::GameObject* model = root.ModelRoot();
        if (!model) return;
        root.ShowModel(true);
        engine::Bounds box;
        if (!engine::OrbitView::BoundsOf(*model, box)) return;
        engine::GameObject* camObject = world.CreateObject("Snapshot");
        auto* cam = camObject->AddComponent<engine::Camera>();
        cam->BackgroundColor = {0.067f, 0.082f, 0.110f, 1};
        cam->NearClipPlane = 0.05f;
        cam->FarClipPlane = 500;
        cam->FieldOfView = 55;
        cam->Depth = 100;
        engine::OrbitView view;
        view.FrameToFit(box, cam->FieldOfView, cam->Aspect());
        view.Apply(camObject->GetTransform());
        host.CaptureNextFrame(file);
        const long at = host.FrameCount();
        host.AfterFrame = [&world, &host, &root, camObject, at](long frame) {
            if (frame <= at) return;
            world.Destroy(camObject);
            root.ShowModel(false);
            host.AfterFrame = nullptr;
        };
    });
}

// The site pane's width beside the phone's screen, as a share of the screen's width.
constexpr float SitePaneShare = 1.5f;

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = app::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Options) {
        std::fprintf(stderr, "tommerly: %s\n%s", parsed.Error.c_str(), app::CommandLine::Usage().c_str());
        return 2;
    }
    const auto& options = parsed.Options;
    // The browser's AR is the phone build's; the desktop has only the simulated phone.
    if (options->Ar == app::CommandLine::ArKind::WebXr) {
        std::fprintf(
            stderr,
            "tommerly: --ar webxr is the phone build's (in the browser); the desktop has --ar simulated\n");
        return 2;
    }
    if (options->Help) {
        std::fputs(app::CommandLine::Usage().c_str(), stdout);
        return 0;
    }

    engine::Platform platform;
    platform.PackageFolder = options->AssetsDir.empty() ? TOMMERLY_ASSETS_DIR : options->AssetsDir;
    platform.DataFolder = options->DataDir.empty() ? app::CommandLine::DefaultDataDir() : options->DataDir;

    engine::HostOptions hostOptions;
    hostOptions.Headless = options->Headless || options->NoRender;
    hostOptions.Render = !options->NoRender;
    // Headless, the offscreen context is made beside everything below, which needs no GL.
    auto context = engine::AppHost::StartOffscreen(platform, hostOptions);
    // The number conventions of the device's language, as a phone hands them over: from --locale, else
    // the environment's locale.
    app::UseNumberCulture(
        platform, options->Locale ? *options->Locale : engine::DeviceLocale::FromEnvironment(app::AppLocale));
    engine::World world(platform);

    // The simulated site's pane beside the phone: always in a window, in headless pictures when asked.
    hostOptions.SidePaneShare = SitePaneShare;
    hostOptions.SidePaneInPictures = options->SitePane;
    if (options->SlowFrameMs) {
        hostOptions.SlowFrameMs = *options->SlowFrameMs;
        hostOptions.NameEverySlowFrame = true;
    }
    engine::AppHost host(platform, world, hostOptions);
    // A window opens now: whether one could decides what follows. A headless context is taken just before
    // the first frame.
    if (!context) host.Open();
    std::string shots = options->ScreenshotDir;
    if (host.Headless() && !hostOptions.Headless && shots.empty()) {
        shots = (std::filesystem::absolute(platform.DataFolder) / "screenshots").string();
        platform.Log.Info("[Tommerly] no window on this machine — running headless; screenshots go to " +
                          shots);
    }
    // The phone's AR framework: a simulated phone on a site where the package's house stands.
    engine::DesktopAr ar(platform, options->SiteSeed.value_or(1));
    if (options->SillPlateSite)
        ar.BuildOnlyUpTo(app::SillPlateSite::PlateTopM, app::SillPlateSite::FoundationM);
    std::string arError;
    if (!ar.StandModel(platform.PackageFolder + "/model.glb", app::ElementBundle::FileUnitsToMetres, arError))
        platform.Log.Warning("[Tommerly] simulated site without the house: " + arError);
    if (!host.Headless()) ar.UseKeys(platform.Input);
    engine::SitePane sitePane(ar.Device(), platform);
    sitePane.Given = [&world] { return app::SiteMarks::Of(world); };
    host.SetSidePane(&sitePane);

    // The script: the simulated person's commands, and a finger's and eyes' on the screen.
    engine::ScriptRunner script;
    engine::BasicCommands basics(platform.Log);
    engine::DeviceCommands person(ar.Device(), platform);
    engine::ScreenCommands screen({world, platform, shots, [&host] { return host.DrawsPixels(); },
                                   [&host](const std::string& path) { host.CaptureNextFrame(path); },
                                   [&world, &host] {
                                       // The model read to its end, and what drawing it left for later done.
                                       const auto* loader = world.FindComponent<app::ModelLoader>(true);
                                       return loader && loader->Stage() == "klar" && host.Backend().Settled();
                                   }});
    script.Add(basics);
    script.Add(person);
    script.Add(screen);
    // A finger on the drawing, and the person holding the phone's corner at a corner of the house.
    app::DrawingCommands drawing(world, ar.Device());
    script.Add(drawing);
    // A click on the site pane, at the size it has beside the phone's screen.
    engine::SitePaneCommands paneClicks(
        sitePane, ar.Device(),
        {int(std::lround(float(platform.Screen.Width) * SitePaneShare)), platform.Screen.Height});
    script.Add(paneClicks);
    if (!options->Script.empty()) {
        // Whether the script's pictures can be drawn is known once the context is there.
        if (context) host.Open(std::move(context));
        if (auto scriptError = script.LoadFile(options->Script)) {
            std::fprintf(stderr, "tommerly: %s\n", scriptError->c_str());
            return 2;
        }
    }
    host.BeforeFrame = [&](long) {
        ar.BeforeFrame();
        // The script speaks of the site's house: it starts once the house stands.
        if (ar.ModelSettled()) script.BeforeFrame(hostOptions.FrameSeconds);
        if (script.HasScript() && script.Ended()) host.Quit();
    };

    // A window runs until it is closed; a headless run stops after its frames, or when its script ends.
    host.SetFrameLimit(options->Frames      ? *options->Frames
                       : script.HasScript() ? 60 * 600
                       : host.Headless()    ? 600
                                            : -1);

    // The sync service from the command line, else from the data folder; none keeps everything on the device.
    const auto sync = app::SyncSettings::Resolve(platform, options->SyncUrl, options->Token);
    // The service the person signs in at and whose projects they open, beside the scene.
    if (auto* switcher = app::ProjectSwitch::AddTo(world, options->SyncUrl, sync))
        switcher->AfterBoot = [&world] { app::CheckKeys::Add(world); };
    app::SceneBootstrap::Boot(world, sync);
    app::CheckKeys::Add(world);  // the window's keys for the placement bar
    auto* root = world.FindComponent<app::AppRoot>(true);
    if (root && (options->Persona || options->Open))
        if (auto refused =
                app::StartAt::Apply(root->SignedIn(), platform.Log, options->Persona, options->Open)) {
            std::fprintf(stderr, "tommerly: %s\n", refused->c_str());
            return 2;
        }
    if (root && options->Open) app::SceneBootstrap::StartInAr(world);
    // A guest link opened in the app: the show house's guest view, or the reason it cannot be used.
    if (options->GuestCode) {
        if (auto* guest = world.FindComponent<app::GuestUi>(true))
            guest->Open(*options->GuestCode);
        else
            platform.Log.Error("[Tommerly] --gjest needs the service's address (--sync URL)");
    }
    if (!shots.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(shots, ec);
        if (root) PictureOfTheModel(world, host, *root, shots + "/model.png");
    }
    if (context) host.Open(std::move(context));
    host.Run();
    if (!shots.empty()) host.CaptureNow(shots + "/last-frame.png");
    if (const int signal = host.StoppedBySignal()) return 128 + signal;
    if (options->ReportPlacement) {
        engine::SimulatedArDevice& device = ar.Device();
        platform.Log.Info(app::PlacementReport::Of(world, device.Site(), [&device](glm::vec3 p) {
                              return device.SiteToSessionPoint(p);
                          }).Line());
    }
    if (script.HasScript()) {
        script.RunEnded();
        if (script.Failure()) platform.Log.Error("[script] " + options->Script + ", " + *script.Failure());
    }
    return script.ExitCode();
}
