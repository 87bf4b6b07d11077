#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tommerly::app {

// What a number prompt asks for: the title, the unit and the current value shown in the field, and the
// limits the answer must keep (both allowed).
struct NumberRequest {
    std::string Title;
    std::string Unit;
    float Current = 0;
    float Lo = 0;
    float Hi = 0;
};

// What a typed answer to a number prompt gave: the value, or the refusal with its sentence.
struct NumberAnswer {
    enum class Kind { Accepted, NotANumber, TooFine, TooLarge };
    Kind Outcome = Kind::NotANumber;
    float Value = 0;      // when accepted
    std::string Refusal;  // the sentence to show when not

    bool Accepted() const { return Outcome == Kind::Accepted; }

    // Reads `text` (none counts as empty) against the limits: every comma is a decimal point, the rest is an
    // invariant floating-point number, white space around it, a sign and an exponent allowed.
    static NumberAnswer Read(std::optional<std::string_view> text, const NumberRequest& r);
    // A number as the prompt writes it: whole numbers without decimals, others with the digits it takes to
    // say exactly that float (so a refused 0,05 never reads as the allowed 0,1), a decimal comma.
    static std::string Text(float v);
};

}  // namespace tommerly::app
