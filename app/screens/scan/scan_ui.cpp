#include "app/screens/scan/scan_ui.h"

#include <algorithm>

#include "app/placement/placement_flow.h"
#include "app/placement/scan_flow.h"
#include "app/screens/kit/kit.h"
#include "app/screens/palette.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using engine::GameObject;
using engine::TextAnchor;

constexpr float DotUnits = 6;
constexpr float CardHeight = 178;

}  // namespace

ScanUi::ScanUi(const Deps& deps) : _scan(deps.Scan), _flow(deps.Flow), _cam(deps.Cam) {}

void ScanUi::Build(GameObject& canvas, GameObject* placeBar) {
    if (_root) return;
    Kit& kit = Kit::Of(canvas);
    _canvas = canvas.GetComponent<engine::Canvas>();
    _root = &kit.Area(canvas, "Scan", Place::Fill())->Object();
    GameObject& dots = kit.Area(*_root, "ScanDots", Place::Fill())->Object();
    for (int i = 0; i < DotCount; ++i) {
        engine::RectTransform* dot =
            kit.Block(dots, "Dot", {0, 0, DotUnits, DotUnits, Anchor::BottomLeft}, palette::Timber);
        dot->Object().GetComponent<engine::Image>()->RaycastTarget = false;
        dot->Object().SetActive(false);
        _dots.push_back(dot);
    }
    // The card along the bottom, as the drawing's picking card stands.
    GameObject& frame =
        kit.Block(*_root, "ScanCard", Place::AcrossBottom(12, CardHeight, 12, 12), palette::Timber)->Object();
    GameObject& card = kit.Block(frame, "bg", Place::Fill(1.5f, 1.5f, 1.5f, 1.5f), palette::Ground)->Object();
    _title = kit.Text(card, "", {16, 14, 330, 24}, {.Size = 16, .Bold = true, .Color = palette::Ink});
    _line = kit.Text(card, "", {16, 44, 330, 58}, {.Size = 13, .Color = palette::Dim});
    _buttons = &kit.Area(card, "Buttons", Place::AcrossBottom(14, 46, 12, 12))->Object();
    _root->SetActive(false);

    if (placeBar) {
        _chip =
            &kit.Button(
                    *placeBar, "Skann bunnsvill eller fundament", {-16, -46, 250, 36, Anchor::TopRight},
                    {.Fill = palette::Ground, .Ink = palette::Timber, .Size = 13, .Outline = palette::Timber},
                    [this] { Open(); })
                 ->Object();
    }
    if (ScanFlow* scan = _scan.Get()) _changed = scan->Changed.Subscribe([this] { Refresh(); });
    if (PlacementFlow* flow = _flow.Get())
        _step = flow->StepChanged.Subscribe([this](PlacementFlow::Step) { Refresh(); });
    Refresh();
}

bool ScanUi::IsOpen() const {
    return _root && _root->ActiveSelf();
}

void ScanUi::Open() {
    if (!_root) return;
    _root->SetActive(true);
    if (ScanFlow* scan = _scan.Get()) scan->Begin();
    Refresh();
    Shown.Raise(true);
}

void ScanUi::Close() {
    if (!_root) return;
    ScanFlow* scan = _scan.Get();
    if (scan && (scan->Current() == ScanFlow::State::Scanning || scan->Current() == ScanFlow::State::Found))
        scan->Stop();
    const bool wasOpen = _root->ActiveSelf();
    _root->SetActive(false);
    Refresh();
    if (wasOpen) Shown.Raise(false);
}

bool ScanUi::TryBack() {
    if (!IsOpen()) return false;
    Close();
    return true;
}

void ScanUi::Press(const std::string& label) {
    ScanFlow* scan = _scan.Get();
    if (!scan) return;
    if (label == ScanPanelText::Accept) {
        if (scan->Accept()) Close();
    } else if (label == ScanPanelText::More) {
        scan->ScanMore();
    } else {
        // Two points instead, or given up: the placement bar's first corner is what is left.
        Close();
    }
}

void ScanUi::Refresh() {
    const ScanFlow* scan = _scan.Get();
    const PlacementFlow* flow = _flow.Get();
    if (_chip) {
        const bool firstCorner =
            flow && flow->Current() == PlacementFlow::Step::FirstCorner && !flow->Pending();
        _chip->SetActive(firstCorner && !IsOpen());
    }
    if (!_root || !scan || !IsOpen()) return;
    const std::string refusal = scan->Last() && !scan->Last()->Found() ? scan->Last()->TextNo : "";
    ScanPanelText now = ScanPanelText::For(scan->Current(), scan->ProgressText(), refusal, scan->FoundText(),
                                           scan->HalfTurnOpen());
    _title->Content = now.Title;
    _line->Content = now.Line;
    if (now.Buttons != _shown.Buttons) {
        Kit& kit = Kit::Of(*_root);
        Kit::Clear(*_buttons);
        const float n = static_cast<float>(now.Buttons.size());
        const float w = (330 - 8 * (n - 1)) / n;
        for (size_t i = 0; i < now.Buttons.size(); ++i) {
            const std::string label = now.Buttons[i];
            const bool main = label == ScanPanelText::Accept || (i + 1 == now.Buttons.size() && n == 2);
            ButtonStyle style{.Fill = main ? palette::Timber : palette::Panel,
                              .Ink = main ? palette::OnTimber : palette::Dim,
                              .Size = 13};
            kit.Button(*_buttons, label, {static_cast<float>(i) * (w + 8), 0, w, 46}, style,
                       [this, label] { Press(label); });
        }
    }
    _shown = std::move(now);
}

void ScanUi::Update() {
    if (!IsOpen()) return;
    PlaceDots();
}

void ScanUi::PlaceDots() {
    const ScanFlow* scan = _scan.Get();
    const engine::Camera* cam = _cam.Get();
    const std::vector<glm::vec3> none;
    const std::vector<glm::vec3>& points =
        scan && scan->Current() == ScanFlow::State::Scanning ? scan->NewestPoints() : none;
    const float scale = _canvas ? std::max(_canvas->ScaleFactor(), 1e-6f) : 1.0f;
    size_t shown = 0;
    // Spread over the whole picture: a stride the picture's rows do not divide.
    const size_t count = std::min(points.size(), _dots.size());
    for (size_t k = 0; cam && k < count; ++k) {
        const glm::vec3 s = cam->WorldToScreenPoint(points[(k * 7919) % points.size()]);
        if (s.z <= 0) continue;
        engine::RectTransform* dot = _dots[shown++];
        Place{s.x / scale - DotUnits / 2, -(s.y / scale - DotUnits / 2), DotUnits, DotUnits,
              Anchor::BottomLeft}
            .Apply(*dot);
        dot->Object().SetActive(true);
    }
    for (size_t i = shown; i < _dots.size(); ++i)
        if (_dots[i]->Object().ActiveSelf()) _dots[i]->Object().SetActive(false);
}

}  // namespace tommerly::app
