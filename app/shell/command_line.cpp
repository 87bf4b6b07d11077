#include "app/shell/command_line.h"

#include <charconv>
#include <cstdlib>

#include "engine/platform/device_locale.h"

namespace tommerly::app {

CommandLineOutcome CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine c;
    std::string error;
    auto refused = [&error] { return CommandLineOutcome{std::nullopt, error}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        auto optionalValue = [&](std::optional<std::string>& into) {
            std::string v;
            if (!value(v)) return false;
            into = std::move(v);
            return true;
        };
        if (a == "--headless") {
            c.Headless = true;
        } else if (a == "--no-render") {
            c.NoRender = true;
        } else if (a == "--site-pane") {
            c.SitePane = true;
        } else if (a == "--frames") {
            std::string v;
            if (!value(v)) return refused();
            int n = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < 0) {
                error = "--frames needs a whole number of frames, not \"" + v + "\"";
                return refused();
            }
            c.Frames = n;
        } else if (a == "--slow-frame-ms") {
            std::string v;
            if (!value(v)) return refused();
            int n = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < 1) {
                error = "--slow-frame-ms needs a whole number of milliseconds, not \"" + v + "\"";
                return refused();
            }
            c.SlowFrameMs = n;
        } else if (a == "--script") {
            if (!value(c.Script)) return refused();
        } else if (a == "--screenshot-dir") {
            if (!value(c.ScreenshotDir)) return refused();
        } else if (a == "--data-dir") {
            if (!value(c.DataDir)) return refused();
        } else if (a == "--assets") {
            if (!value(c.AssetsDir)) return refused();
        } else if (a == "--persona") {
            if (!optionalValue(c.Persona)) return refused();
        } else if (a == "--open") {
            if (!optionalValue(c.Open)) return refused();
        } else if (a == "--locale") {
            if (!optionalValue(c.Locale)) return refused();
            if (!engine::DeviceLocale::Conventions(*c.Locale)) {
                error = "--locale: no number conventions are known for \"" + *c.Locale + "\"";
                return refused();
            }
        } else if (a == "--site") {
            std::string v;
            if (!value(v)) return refused();
            if (v != "house" && v != "sill-plates") {
                error = "--site is house or sill-plates, not \"" + v + "\"";
                return refused();
            }
            c.SillPlateSite = v == "sill-plates";
        } else if (a == "--site-seed") {
            std::string v;
            if (!value(v)) return refused();
            uint64_t n = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "--site-seed needs a whole number, not \"" + v + "\"";
                return refused();
            }
            c.SiteSeed = n;
        } else if (a == "--report-placement") {
            c.ReportPlacement = true;
        } else if (a == "--ar") {
            std::string v;
            if (!value(v)) return refused();
            if (v != "simulated" && v != "webxr") {
                error = "--ar is simulated or webxr, not \"" + v + "\"";
                return refused();
            }
            c.Ar = v == "webxr" ? ArKind::WebXr : ArKind::Simulated;
        } else if (a == "--sync") {
            if (!optionalValue(c.SyncUrl)) return refused();
        } else if (a == "--token") {
            if (!optionalValue(c.Token)) return refused();
        } else if (a == "--gjest") {
            if (!optionalValue(c.GuestCode)) return refused();
        } else if (a == "--help" || a == "-h") {
            c.Help = true;
        } else {
            error = "unknown argument \"" + a + "\"";
            return refused();
        }
    }
    // A token alone names no service to send to, and the outbox would stay on the device while the person
    // believes it is sent. An address alone is enough once the device has signed in there.
    if (c.Token && !c.SyncUrl) {
        error = "--token needs --sync";
        return refused();
    }
    return {c, {}};
}

std::string CommandLine::Usage() {
    return "usage: tommerly [--headless] [--no-render] [--frames N] [--script FILE] [--screenshot-dir DIR]\n"
           "                [--site-pane] [--data-dir DIR] [--assets DIR] [--persona N|NAME] [--open "
           "PROJECT]\n"
           "                [--locale LOCALE] [--site house|sill-plates] [--sync URL [--token TOKEN]]\n"
           "                [--gjest CODE] [--slow-frame-ms MS] [--ar simulated|webxr] [--site-seed N]\n"
           "                [--report-placement]\n";
}

std::string CommandLine::DefaultDataDir() {
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the result is
    // /d/tommerly.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tommerly";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tommerly";
    // Relative, so it depends on the working directory.
    return ".tommerly-data";
}

}  // namespace tommerly::app
