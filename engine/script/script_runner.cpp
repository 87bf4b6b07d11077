/*
 * Loads a script by parsing and checking each line, then plays it line by line before frames. Load
 * settles that every verb has a family, and BeforeFrame relies on that, so families must be added
 * before loading. The position, the current line's tick, and the quit and failure marks together
 * say whether anything is left to run.
 */
#include "engine/script/script_runner.h"

#include <fstream>
#include <sstream>

namespace tommerly::engine {

ScriptCommands* ScriptRunner::FamilyOf(std::string_view verb) const {
    // Families are asked in the order they were added, so the first one that knows a verb gets it.
    for (ScriptCommands* f : _families)
        if (f->Knows(verb)) return f;
    return nullptr;
}

std::string ScriptRunner::Named(const ScriptLine& line, const std::string& why) const {
    return "line " + std::to_string(line.Number) + " (" + line.Source + "): " + why;
}

std::optional<std::string> ScriptRunner::Load(std::string_view text) {
    std::vector<ScriptLine> lines;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        // Without a further newline find gives npos, and min turns that into the end of the text.
        const size_t end = std::min(text.find('\n', start), text.size());
        ScriptLineRead read = ScriptLineRead::From(++number, text.substr(start, end - start));
        start = end + 1;
        if (!read.Error.empty()) return read.Error;
        if (!read.Line) continue;
        const ScriptLine& l = *read.Line;
        const std::string at = "line " + std::to_string(l.Number) + ": ";
        ScriptCommands* family = FamilyOf(l.Verb);
        if (!family) return at + "unknown command " + l.Verb;
        if (auto why = family->Check(l)) return at + *why;
        lines.push_back(std::move(*read.Line));
    }
    // Reached only when every line passed; after an error the script held before and its progress
    // are untouched.
    _lines = std::move(lines);
    _next = 0;
    _tick = {};
    _quit = false;
    _failure.reset();
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::stringstream text;
    text << in.rdbuf();
    if (auto error = Load(text.str())) return path + ": " + *error;
    return std::nullopt;
}

void ScriptRunner::BeforeFrame(double dt) {
    while (!Ended()) {
        const ScriptLine& line = _lines[_next];
        const ScriptStep s = FamilyOf(line.Verb)->Run(line, _tick, dt);
        switch (s.What) {
            case ScriptStep::Kind::Done:
                ++_next;
                // The next line starts at Frames 0 within this same frame.
                _tick = {};
                continue;
            case ScriptStep::Kind::Wait:
                // Counted when the line waits, just before the caller steps the frame, so the next
                // call sees that frame as passed.
                ++_tick.Frames;
                _tick.Seconds += dt;
                return;
            case ScriptStep::Kind::Quit:
                _quit = true;
                return;
            case ScriptStep::Kind::Fail:
                _failure = Named(line, s.Why);
                return;
        }
    }
}

void ScriptRunner::RunEnded() {
    // Does nothing after a finished, quit or failed script, nor without one, since an empty list
    // counts as finished.
    if (!Ended()) _failure = Named(_lines[_next], "the run ended before this line was done");
}

}  // namespace tommerly::engine
