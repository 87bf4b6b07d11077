#include "app/screens/check/place_bar.h"

#include <cmath>

#include "app/placement/device_number.h"
#include "app/screens/check/check_look.h"
#include "app/screens/check/place_bar_buttons.h"
#include "app/screens/kit/kit.h"
#include "app/screens/palette.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using Step = PlacementFlow::Step;

namespace {
// The left button stops short of the right one (16 + 240 would run 2 units under its outline).
constexpr float LeftWidth = 230;
}  // namespace

PlaceBar::PlaceBar(PlacementFlow* flow) : _flow(flow) {}

PlaceBar::Button PlaceBar::Make(Kit& kit, const char* label, bool left, glm::vec4 fill, glm::vec4 ink,
                                std::optional<glm::vec4> outline, void (PlacementFlow::*action)()) {
    const Place at = left ? Place{16, 20, LeftWidth, 56} : Place{-16, 20, 120, 56, Anchor::TopRight};
    const ButtonParts b =
        kit.Button(*_bar.Get(), label, at, CheckLook::Button(fill, ink, outline), [this, action] {
            if (PlacementFlow* flow = _flow.Get()) (flow->*action)();
        });
    return {&b.Rect->Object(), b.Caption};
}

void PlaceBar::Build(Kit& kit, GameObject& canvas) {
    _bar = &kit.Block(canvas, "PlaceBar", Place::AcrossBottom(0, 96), palette::CameraBar)->Object();
    _action = Make(kit, "Sikt punkt", true, palette::CameraTimber, palette::CameraGround, std::nullopt,
                   &PlacementFlow::MarkCorner);
    _aimAgain = Make(kit, "Sikt på nytt", false, palette::CameraBar, palette::CameraTimber,
                     palette::CameraTimber, &PlacementFlow::AimAgain);
    _flip = Make(kit, "Snu 180°", true, palette::CameraBar, palette::Ink, palette::CameraTimber,
                 &PlacementFlow::Flip);
    _restart = Make(kit, "Start på nytt", false, palette::CameraBar, palette::CameraDim, palette::CameraDim,
                    &PlacementFlow::Restart);
    // Under the buttons, inside the bar's 96 units.
    _walked = kit.Text(*_bar.Get(), "", {-16, 77, 200, 18, Anchor::TopRight},
                       CheckLook::Label(15, palette::CameraDim, engine::TextAnchor::MiddleRight, false, false,
                                        FontRole::Mono),
                       CheckLook::LabelName);
}

void PlaceBar::Show(bool on) {
    Kit::Show(_bar.Get(), on);
}

void PlaceBar::RefreshButtons(Step step, bool controlsAllowed) {
    PlacementFlow* flow = _flow.Get();
    const bool pending = flow && flow->Pending().has_value();
    const PlaceBarButtons b = PlaceBarButtons::For(step, controlsAllowed, pending);
    Kit::Show(_action.Object.Get(), b.Action);
    Kit::Show(_aimAgain.Object.Get(), b.AimAgain);
    Kit::Show(_flip.Object.Get(), b.Flip);
    Kit::Show(_restart.Object.Get(), b.Restart);
    if (flow && _shownPendingPoint != int(pending)) {
        _shownPendingPoint = int(pending);
        Kit::SetText(_action.Caption.Get(), flow->ActionLabel());
    }
}

void PlaceBar::RefreshWalked(Step step) {
    PlacementFlow* flow = _flow.Get();
    if (flow && step == Step::SecondCorner) {
        const float m = flow->AimedMetresFromFirst();
        const int tenths = static_cast<int>(std::lround(m * 10));
        if (tenths != _shownWalkedTenths) {
            _shownWalkedTenths = tenths;
            Kit::SetText(_walked.Get(), DeviceFixedBelow(m, 2, 1) + " m fra første punkt",
                         m < 2 ? palette::CameraTimber : palette::CameraDim);
        }
    } else if (_shownWalkedTenths != -1) {
        _shownWalkedTenths = -1;
        Kit::SetText(_walked.Get(), "");
    }
}

}  // namespace tommerly::app
