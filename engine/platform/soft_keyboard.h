#pragma once

#include <functional>
#include <string>

namespace tommerly::engine {

// The phone's on-screen keyboard. A focused text field asks for it with the keyboard its content wants
// ("text", "decimal", "numeric") and lets it go when it loses the focus; how it appears is the host's
// (`SetShower`): the browser focuses a hidden input that mirrors the field. Without a host (the desktop,
// tests) the requests are only remembered.
class SoftKeyboard {
  public:
    void Show(const std::string& kind, const std::string& text) {
        _shown = kind;
        if (_show) _show(kind, text);
    }
    void Hide() {
        _shown.clear();
        if (_show) _show({}, {});
    }
    // The keyboard asked for, empty when none is.
    const std::string& Shown() const { return _shown; }
    // `show(kind, text)` raises the keyboard of `kind` over a field holding `text`; an empty kind lowers it.
    void SetShower(std::function<void(const std::string&, const std::string&)> show) {
        _show = std::move(show);
    }

  private:
    std::function<void(const std::string&, const std::string&)> _show;
    std::string _shown;
};

}  // namespace tommerly::engine
