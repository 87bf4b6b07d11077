/*
 * Applies the edits one after another to its own copy of the text, each working on the result of
 * the one before, with every choice drawn from the caller's generator.
 */
#include "core/support/text_mutator.h"

namespace tommerly::testing {

std::string TextMutator::operator()(std::string s, std::mt19937& rng) const {
    // Gives an index below n. Zero is handled apart because n - 1 would wrap round to the largest
    // size_t.
    auto pick = [&rng](size_t n) {
        return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
    };
    const int edits = 1 + static_cast<int>(pick(MaxEdits));
    for (int k = 0; k < edits; ++k) {
        // The + 1 lets a position be the very end, where inserting appends and erasing removes
        // nothing.
        const size_t at = pick(s.size() + 1);
        switch (pick(InsertRandomBytes ? 6 : 5)) {
            case 0:  // overwrite a byte
                if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
                break;
            case 1:  // insert a token
                s.insert(at, Tokens[pick(Tokens.size())]);
                break;
            case 2:  // delete a stretch
                s.erase(at, pick(DeleteShorterThan));
                break;
            case 3:  // duplicate a stretch
                s.insert(at, s.substr(pick(s.size() + 1), pick(CopyShorterThan)));
                break;
            case 4:  // cut off
                s.resize(at);
                break;
            default:  // insert a random byte
                s.insert(at, 1, static_cast<char>(pick(256)));
        }
    }
    return s;
}

}  // namespace tommerly::testing
