#pragma once

namespace tommerly::app {

// Whether the element card keeps its element while a value is being typed into it, so that the aim
// drifting onto a neighbour does not carry the value over to it. The card keeps it while it is open and its
// field has the focus or holds text; emptying the field lets the card follow the aim again, focus or not,
// until something is typed or the focus is given anew. A closed card (after a verdict) keeps nothing.
class TypingHold {
  public:
    // The card and its field as they are now; true when the card keeps its element.
    bool Update(bool open, bool focused, bool hasText);
    bool Holds() const { return _holds; }

  private:
    bool _hadText = false;
    bool _wasFocused = false;
    bool _emptied = false;  // emptied while it had the focus, and not typed into or refocused since
    bool _holds = false;
};

}  // namespace tommerly::app
