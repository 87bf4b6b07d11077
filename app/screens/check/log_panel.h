#pragma once

#include <functional>

#include "app/screens/check/log_lines.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The log panel over the middle of the screen: the last lines of the engine's log, and "Lukk". It listens
// to the log from the moment it is built until `StopListening`; an error or an exception opens it. Main
// thread only.
class LogPanel {
  public:
    // Builds the panel under `canvas`, hidden, and starts listening to the platform's log.
    void Build(Kit& kit, engine::GameObject& canvas);
    void StopListening();

    // Shows the panel over everything else on the canvas.
    void Open();
    void Hide();
    bool IsOpen() const;
    // Hides the panel; false when it was not open.
    bool TryClose();
    // Draws over whatever else was built on the canvas since, while keeping its state.
    void DrawOnTop();
    // Runs when "Lukk" is pressed, after it closed the panel.
    void OnClosed(std::function<void()> closed) { _closed = std::move(closed); }

  private:
    void OnLine(const std::string& message, const std::string& stack, engine::LogLevel level);

    LogLines _lines;
    engine::WeakRef<engine::GameObject> _panel;
    engine::WeakRef<engine::Text> _text;
    engine::Subscription _listening;
    std::function<void()> _closed;
};

}  // namespace tommerly::app
