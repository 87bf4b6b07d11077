#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tommerly::app {

// What the program was asked to do.
struct CommandLine {
    bool Headless = false;
    bool NoRender = false;
    std::optional<int> Frames;  // stop after this many frames
    std::string Script;         // scripted input, headless runs
    std::string ScreenshotDir;
    std::string DataDir;  // persistent data; default under $XDG_DATA_HOME or ~/.local/share
    std::string AssetsDir;
    bool Help = false;

    // Reads argv; on a bad argument returns nothing and puts the reason in `error`.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
    // The data folder when none was given.
    static std::string DefaultDataDir();
};

}  // namespace tommerly::app
