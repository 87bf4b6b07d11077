#pragma once

#include <cstddef>
#include <random>
#include <span>
#include <string>

namespace tommerly::testing {

// Bounded random edits for the readers' mutation tests: each text gets one to `MaxEdits` edits, each one of
// overwrite a byte, insert a token, delete a stretch, copy a stretch to another place, cut off, and (when
// asked) insert a random byte. The same generator state gives the same texts.
struct TextMutator {
    std::span<const char* const> Tokens;
    size_t MaxEdits;
    size_t DeleteShorterThan;
    size_t CopyShorterThan;
    bool InsertRandomBytes;

    std::string operator()(std::string s, std::mt19937& rng) const;
};

}  // namespace tommerly::testing
