#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class ModalLayer;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class ElementBundle;
class Kit;

// The layers sheet ("Lag"): the row that shows the registered deviations, and a row per element kind that
// turns that kind on and off ("på" / "av"). Every kind shows until turned off. A tap on the veil, or on the
// sheet beside its rows, closes it.
class LayerSheet {
  public:
    LayerSheet();

    // Builds the sheet under `ui`, hidden. A kind's row runs `toggle` with its kind; the error row runs
    // `errorsTapped`.
    void Build(Kit& kit, engine::GameObject& ui, std::function<void(const std::string&)> toggle,
               std::function<void()> errorsTapped);

    void Show();
    void Hide();
    bool Showing() const;

    bool KindShown(const std::string& kind) const;
    // Turns `kind` over, on the sheet too; whether it shows now.
    bool Toggle(const std::string& kind);
    // The count of registered deviations beside "Vis feil".
    void ShowErrorCount(int count);
    // Only someone who may record sees the error row.
    void SetErrorRowVisible(bool on);

    // Shows or hides the parts of `model` whose element is of `kind` (see `LayerKinds::KindOf`); how many
    // parts that was.
    static int ShowKind(engine::GameObject& model, const ElementBundle& bundle, std::string_view kind,
                        bool on);

  private:
    std::map<std::string, bool> _kindOn;
    std::map<std::string, engine::WeakRef<engine::Text>> _kindTick;
    engine::WeakRef<engine::ModalLayer> _sheet;
    engine::WeakRef<engine::Text> _errCount;
    engine::WeakRef<engine::GameObject> _errRow;
};

}  // namespace tommerly::app
