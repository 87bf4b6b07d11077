#include "app/screens/check/typing_hold.h"

namespace tommerly::app {

bool TypingHold::Update(bool open, bool focused, bool hasText) {
    if (hasText || !focused || !_wasFocused) _emptied = false;
    if (_hadText && !hasText && focused && _wasFocused) _emptied = true;
    _hadText = hasText;
    _wasFocused = focused;
    _holds = open && (hasText || (focused && !_emptied));
    return _holds;
}

}  // namespace tommerly::app
