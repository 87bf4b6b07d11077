#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tommerly::engine {

// One command of a script: a verb and what follows it. "#" at the start of a line or after a space starts a
// comment; a text in double quotes is taken as it is (spaces and "#" included), without the quotes.
struct ScriptLine {
    int Number = 0;  // from 1
    std::string Verb;
    std::string Text;                // everything after the verb, comment and quotes removed
    std::vector<std::string> Words;  // `Text` split at white space
    std::string Source;              // verb and text as written, for messages

    // A line made in code (a test's step), numbered 0.
    static ScriptLine Of(std::string verb, std::string text = {});
};

// What reading one line of a script gave: a command, nothing (a blank or comment line), or why it cannot be
// read.
struct ScriptLineRead {
    std::optional<ScriptLine> Line;
    std::string Error;

    static ScriptLineRead From(int number, std::string_view text);
};

}  // namespace tommerly::engine
