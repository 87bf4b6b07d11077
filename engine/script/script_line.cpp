/*
 * Turns one raw script line into a verb, its text and its words. The verb is cut off first, then
 * the rest is read either as a quoted text or as plain text up to a comment. Blank and comment
 * lines give neither a command nor an error.
 */
#include "engine/script/script_line.h"

#include <sstream>

namespace tommerly::engine {

namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && Space(s[b]))
        ++b;
    while (e > b && Space(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The text up to a comment: a "#" that opens the text or follows white space.
std::string_view BeforeComment(std::string_view s) {
    // "a #b" is cut to "a ", while "a#b" is kept whole.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || Space(s[i - 1]))) return s.substr(0, i);
    return s;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

}  // namespace

ScriptLine ScriptLine::Of(std::string verb, std::string text) {
    ScriptLine l;
    // Source and Words are built before verb and text are moved from; the order matters.
    l.Source = text.empty() ? verb : verb + " " + text;
    l.Verb = std::move(verb);
    l.Words = Split(text);
    l.Text = std::move(text);
    return l;
}

ScriptLineRead ScriptLineRead::From(int number, std::string_view raw) {
    ScriptLineRead read;
    std::string_view s = Trim(raw);
    if (s.empty() || s[0] == '#') return read;
    size_t verbEnd = 0;
    while (verbEnd < s.size() && !Space(s[verbEnd]))
        ++verbEnd;
    ScriptLine l;
    l.Number = number;
    l.Verb = std::string(s.substr(0, verbEnd));
    std::string_view rest = Trim(s.substr(verbEnd));
    if (!rest.empty() && rest[0] == '"') {
        // There is no escape: the first quote after the opening one closes the text.
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) {
            read.Error = "line " + std::to_string(number) + ": the text has no closing \"";
            return read;
        }
        // The part after the quote is examined on its own, so a "#" directly behind it also opens
        // a comment.
        if (!Trim(BeforeComment(rest.substr(close + 1))).empty()) {
            read.Error = "line " + std::to_string(number) + ": nothing may follow the quoted text";
            return read;
        }
        // For "a b" in quotes the closing quote is at 4, so 3 characters are taken from 1,
        // untrimmed.
        l.Text = std::string(rest.substr(1, close - 1));
        l.Source = l.Verb + " " + std::string(rest.substr(0, close + 1));
    } else {
        l.Text = std::string(Trim(BeforeComment(rest)));
        l.Source = l.Text.empty() ? l.Verb : l.Verb + " " + l.Text;
    }
    l.Words = Split(l.Text);
    read.Line = std::move(l);
    return read;
}

}  // namespace tommerly::engine
