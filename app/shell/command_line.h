#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tommerly::app {

struct CommandLineOutcome;

// What the program was asked to do.
struct CommandLine {
    bool Headless = false;
    bool NoRender = false;
    bool SitePane = false;      // headless pictures carry the simulated site's pane beside the phone's screen
    std::optional<int> Frames;  // stop after this many frames
    std::optional<int> SlowFrameMs;  // name frames that take longer in the log (default 100)
    std::string Script;              // scripted input, headless runs
    std::string ScreenshotDir;
    std::string DataDir;  // persistent data; default under $XDG_DATA_HOME or ~/.local/share
    std::string AssetsDir;
    std::optional<std::string> Persona;  // a persona's number or account id, as given
    std::optional<std::string> Open;     // a project to open at start, as given
    std::optional<std::string> Locale;   // the device's locale instead of the environment's
    // The simulated site's house: built in full, or only its sill plates on the foundation.
    bool SillPlateSite = false;
    // Which AR the phone build stands on: the browser's WebXR (its default) or the simulated device (the
    // desktop's, and the page's scripted tests that do not bring a test runtime for WebXR).
    enum class ArKind { Default, Simulated, WebXr };
    ArKind Ar = ArKind::Default;
    // The simulated site's whim (where the house stands, which parts are built off); 1 without it.
    std::optional<uint64_t> SiteSeed;
    // At the end, log how far the app put each element from where it stands on the simulated site, against
    // the placement's own estimate.
    bool ReportPlacement = false;
    // The sync service's address and this device's token. The address alone uses the token the device
    // was given when it signed in there; a token needs an address. Without either the data folder's sync
    // settings, or the device's sign-in, if any, decide.
    std::optional<std::string> SyncUrl;
    std::optional<std::string> Token;
    // A guest link's code (the phone page's #gjest=CODE), redeemed at start.
    std::optional<std::string> GuestCode;
    bool Help = false;

    // Reads argv: the options, or the sentence saying which argument is wrong.
    static CommandLineOutcome Parse(const std::vector<std::string>& args);
    static std::string Usage();
    // The data folder when none was given.
    static std::string DefaultDataDir();
};

// The result of reading the arguments: the options, or (when absent) why not.
struct CommandLineOutcome {
    std::optional<CommandLine> Options;
    std::string Error;
};

}  // namespace tommerly::app
