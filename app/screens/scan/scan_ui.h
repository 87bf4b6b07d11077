#pragma once

#include <vector>

#include "app/screens/scan/scan_panel_text.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class Camera;
class Canvas;
class GameObject;
class RectTransform;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class PlacementFlow;
class ScanFlow;

// The scan screen: over the camera picture, the points of the scan as they arrive, and a card with how much
// of the outline has been seen, what to scan next, and once the house is found its estimate with accept,
// scan more and two points instead. It is opened from the placement prompt's scan entry and from the check
// screen's placement bar ("Skann bunnsvill eller fundament"); everything it does goes through the scan flow.
class ScanUi : public engine::Component {
  public:
    struct Deps {
        ScanFlow* Scan = nullptr;
        PlacementFlow* Flow = nullptr;
        engine::Camera* Cam = nullptr;  // the AR camera the points are drawn through
    };
    explicit ScanUi(const Deps& deps);

    static constexpr int DotCount = 240;

    // Builds the screen under `canvas`, hidden, and the scan chip on the check screen's placement bar.
    void Build(engine::GameObject& canvas, engine::GameObject* placeBar);
    // Raised with true when the screen opens and false when it closes.
    engine::Event<bool> Shown;

    // Starts a scan and shows the screen.
    void Open();
    void Close();
    bool IsOpen() const;
    // The back key: closes the screen (stopping the scan); false when it is not open.
    bool TryBack();

  protected:
    void Update() override;

  private:
    void Refresh();
    void Press(const std::string& label);
    void PlaceDots();

    engine::WeakRef<ScanFlow> _scan;
    engine::WeakRef<PlacementFlow> _flow;
    engine::WeakRef<engine::Camera> _cam;
    engine::GameObject* _root = nullptr;
    engine::GameObject* _chip = nullptr;
    engine::Text* _title = nullptr;
    engine::Text* _line = nullptr;
    engine::GameObject* _buttons = nullptr;
    std::vector<engine::RectTransform*> _dots;
    engine::Canvas* _canvas = nullptr;
    ScanPanelText _shown;
    engine::Subscription _changed, _step;
};

}  // namespace tommerly::app
