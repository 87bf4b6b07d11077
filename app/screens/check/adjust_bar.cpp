#include "app/screens/check/adjust_bar.h"

#include <glm/glm.hpp>

#include <cmath>
#include <string>

#include "app/placement/device_number.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/screens/check/check_look.h"
#include "app/screens/check/check_number_format.h"
#include "app/screens/kit/kit.h"
#include "app/screens/palette.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;

namespace {
constexpr float KontrollerOverBar = 104;  // units above the bottom edge
constexpr float KontrollerOverCard = 304;
}  // namespace

AdjustBar::AdjustBar(PlacementController* placement, PlacementFlow* flow, Ask ask)
    : _placement(placement), _flow(flow), _ask(std::move(ask)) {}

void AdjustBar::Build(Kit& kit, GameObject& canvas) {
    GameObject& bar =
        kit.Block(canvas, "AdjustBar", Place::AcrossBottom(96, Height), palette::DeepGround)->Object();
    _bar = &bar;
    const ButtonStyle quiet = CheckLook::Button(palette::CameraBar, palette::CameraDim, palette::CameraDim);
    const ButtonStyle accent =
        CheckLook::Button(palette::CameraBar, palette::CameraTimber, palette::CameraTimber);
    const ButtonStyle pad = CheckLook::Button(palette::CameraBar, palette::Ink, palette::CameraDim);
    kit.Button(bar, "Skjul", {-10, 6, 66, 30, Anchor::TopRight}, quiet, [this] { SetOpen(false); });
    kit.Button(bar, "\u25C0 Vri", {12, 6, 80, 38}, accent, [this] { TurnMm(-1); });
    kit.Button(bar, "Vri \u25B6", {-100, 6, 80, 38, Anchor::TopRight}, accent, [this] { TurnMm(+1); });
    // Between the two turn buttons (which stand at 12..92 and 210..290).
    _turnNote = kit.Text(
        bar, "venter på målene", {98, 8, 106, 34},
        CheckLook::Label(10, palette::CameraDim, TextAnchor::UpperCenter, false, true, FontRole::Mono),
        CheckLook::LabelName);

    // The direction pad: "▲" always moves the model away from the viewer along the ground.
    kit.Button(bar, "\u25B2", {167, 48, 56, 34}, pad, [this] { Move(0, +1); });
    kit.Button(bar, "\u25BC", {167, 126, 56, 34}, pad, [this] { Move(0, -1); });
    kit.Button(bar, "\u25C0", {82, 86, 60, 36}, pad, [this] { Move(-1, 0); });
    kit.Button(bar, "\u25B6", {248, 86, 60, 36}, pad, [this] { Move(+1, 0); });
    _stepCaption = kit.Button(bar, CheckNumberFormat::Float(_stepMm) + " mm", {147, 86, 96, 36}, accent,
                              [this] { CycleStep(); })
                       .Caption;

    kit.Text(bar, "Vatring \u2014 hev eller senk et hjørne", {14, 166, 300, 16},
             CheckLook::Label(11, palette::CameraDim), CheckLook::LabelName);
    const struct {
        const char* Letter;
        int Cx, Cz;
    } corners[] = {{"A", -1, -1}, {"B", +1, -1}, {"C", +1, +1}, {"D", -1, +1}};
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners[i];
        const float x = 14 + 91.0f * static_cast<float>(i);
        GameObject& column = kit.Area(bar, std::string("Corner ") + c.Letter, Place::Fill())->Object();
        kit.Button(column, "\u25B2", {x, 184, 84, 28}, pad, [this, c] { Corner(c.Cx, c.Cz, +1); });
        kit.Text(column, c.Letter, {x, 212, 84, 18},
                 CheckLook::Label(13, palette::CameraTimber, TextAnchor::MiddleCenter, true, false,
                                  FontRole::Mono),
                 CheckLook::LabelName);
        kit.Button(column, "\u25BC", {x, 230, 84, 28}, pad, [this, c] { Corner(c.Cx, c.Cz, -1); });
    }
    kit.Button(bar, "Nullstill alle justeringer", {14, 264, 362, 30}, quiet, [this] {
        if (PlacementController* placement = _placement.Get()) placement->ResetNudge();
    });

    GameObject& kontroller =
        kit.Button(canvas, "Kontroller", {-10, -KontrollerOverBar, 110, 34, Anchor::BottomRight},
                   CheckLook::Button(palette::CameraTimber, palette::CameraGround), [this] { SetOpen(true); })
            ->Object();
    _kontroller = &kontroller;
    Kit::Show(&kontroller, false);
}

void AdjustBar::Refresh(bool placed, bool cardOpen) {
    _placed = placed;
    _cardOpen = cardOpen;
    Apply();
}

void AdjustBar::SetOpen(bool open) {
    _open = open;
    Apply();
}

void AdjustBar::Apply() {
    Kit::Show(_bar.Get(), _placed && _open);
    GameObject* kontroller = _kontroller.Get();
    Kit::Show(kontroller, _placed && !_open);
    // Above the placement bar, or above the element card while that is open.
    if (kontroller)
        if (auto* rt = kontroller->GetComponent<engine::RectTransform>())
            rt->AnchoredPosition.y = _cardOpen ? KontrollerOverCard : KontrollerOverBar;
}

void AdjustBar::RefreshTurnNote() {
    PlacementController* placement = _placement.Get();
    if (!placement) return;
    const float r = placement->TurnReferenceM();
    const int tenths = r > 0 ? static_cast<int>(std::lround(r * 10)) : 0;
    if (tenths == _shownTurnTenths && _stepMm == _shownTurnStep) return;
    _shownTurnTenths = tenths;
    _shownTurnStep = _stepMm;
    Kit::SetText(_turnNote.Get(),
                 r > 0 ? CheckNumberFormat::Float(_stepMm) + " mm målt over " + DeviceFixed(r, 1) + " m"
                       : "venter på målene");
}

void AdjustBar::Move(int right, int forward) {
    PlacementController* placement = _placement.Get();
    if (!placement) return;
    PlacementFlow* flow = _flow.Get();
    engine::Camera* cam = flow && flow->Cam() ? flow->Cam() : engine::Camera::Main(placement->GetWorld());
    if (!cam) return;
    glm::vec3 r = cam->GetTransform().Right(), f = cam->GetTransform().Forward();
    r.y = 0;
    f.y = 0;
    // Looking straight up or down there is no "away along the ground".
    if (glm::dot(r, r) < 1e-6f || glm::dot(f, f) < 1e-6f) return;
    if (glm::length(r) > 1e-5f) r = glm::normalize(r);
    if (glm::length(f) > 1e-5f) f = glm::normalize(f);
    placement->Nudge(r * static_cast<float>(right) + f * static_cast<float>(forward), _stepMm);
}

void AdjustBar::TurnMm(int sign) {
    if (PlacementController* placement = _placement.Get()) placement->NudgeTurnMm(sign, _stepMm);
}

void AdjustBar::Corner(int cx, int cz, int sign) {
    if (PlacementController* placement = _placement.Get()) placement->NudgeCorner(cx, cz, sign, _stepMm);
}

void AdjustBar::Turn(int sign) {
    if (PlacementController* placement = _placement.Get())
        placement->NudgeYaw(static_cast<float>(sign) * _rotDeg);
}

void AdjustBar::Lift(bool up) {
    if (PlacementController* placement = _placement.Get())
        placement->Nudge({0, up ? 1.0f : -1.0f, 0}, _stepMm);
}

void AdjustBar::CycleStep() {
    if (!_ask) return;
    _ask("Hvor langt flytter ett trykk?", "mm", _stepMm, MinStepMm, MaxStepMm, [this](float v) {
        _stepMm = v;
        Kit::SetText(_stepCaption.Get(), CheckNumberFormat::Float(_stepMm) + " mm");
    });
}

void AdjustBar::CycleRot() {
    if (_ask)
        _ask("Hvor mye dreier ett trykk?", "\u00B0", _rotDeg, MinRotDeg, MaxRotDeg,
             [this](float v) { _rotDeg = v; });
}

}  // namespace tommerly::app
