/*
 * Answers wait, sleep, log and quit purely from the elapsed frames and seconds passed in, so no
 * progress is kept between calls. Run dereferences the parsed number, so a line must have passed
 * Check first.
 */
#include "engine/script/basic_commands.h"

#include "engine/platform/log.h"
#include "engine/script/script_number.h"

namespace tommerly::engine {

bool BasicCommands::Knows(std::string_view verb) const {
    return verb == "wait" || verb == "sleep" || verb == "log" || verb == "quit";
}

std::optional<std::string> BasicCommands::Check(const ScriptLine& line) const {
    if (line.Verb == "wait" || line.Verb == "sleep") {
        if (line.Words.size() != 1) return line.Verb + " needs 1 number(s)";
        if (!ScriptNumber(line.Words[0])) return "not a number: " + line.Words[0];
    }
    return std::nullopt;
}

ScriptStep BasicCommands::Run(const ScriptLine& line, const ScriptTick& tick, double) {
    // With "wait 2" the calls at Frames 0 and 1 wait and the call at 2 is done. The cast drops a
    // fraction, so 1.5 waits one frame.
    if (line.Verb == "wait")
        return tick.Frames >= int(*ScriptNumber(line.Words[0])) ? ScriptStep::Done() : ScriptStep::Wait();
    // Within a microsecond: frame times add up with rounding.
    if (line.Verb == "sleep")
        return tick.Seconds >= *ScriptNumber(line.Words[0]) - 1e-6 ? ScriptStep::Done() : ScriptStep::Wait();
    if (line.Verb == "log") {
        _log.Info("[script] " + line.Text);
        return ScriptStep::Done();
    }
    return ScriptStep::Quit();
}

}  // namespace tommerly::engine
