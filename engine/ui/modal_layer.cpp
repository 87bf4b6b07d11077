/*
 * The object's active flag is the only record of whether the layer is open: `Show` sets it, and a
 * tap judged to be outside the panel reaches `Close`, which clears it and then raises the event.
 */
#include "engine/ui/modal_layer.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/keep_on_top.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {

void ModalLayer::Awake() {
    if (!Object().GetComponent<KeepOnTop>()) Object().AddComponent<KeepOnTop>()->Level = 1;
}

void ModalLayer::Show() {
    if (IsDestroyed()) return;
    Object().SetActive(true);
    GetTransform().SetAsLastSibling();
}

void ModalLayer::Close() {
    // A second call finds the object inactive and stops here, so one showing raises `Closed` once.
    if (!IsShown()) return;
    Object().SetActive(false);
    Closed.Raise();
}

bool ModalLayer::IsShown() const {
    return !IsDestroyed() && Object().ActiveSelf();
}

void ModalLayer::OnPointerClick(const PointerEvent& e) {
    if (!CloseOnOutsideTap || !IsActiveAndEnabled()) return;
    if (RectTransform* panel = Panel.Get(); panel && panel->Object().ActiveInHierarchy()) {
        const Canvas* canvas = panel->GetCanvas();
        // Pointer positions are pixels, the panel's rectangle canvas units: an edge at 100 under
        // scale 2 is tested at 200.
        const UiRect r = panel->CanvasRect().Scaled(canvas ? canvas->ScaleFactor() : 1);
        if (r.Contains(e.PressPosition) || r.Contains(e.Position)) return;
    }
    Close();
}

}  // namespace tommerly::engine
