#include "app/screens/scope/scope_ui.h"

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/screens/kit/kit.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "core/checking/write_rule.h"
#include "core/org/can.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;

namespace {

constexpr float AreaWidth = 362;

TextStyle Style(float size, glm::vec4 colour, engine::TextAnchor align, bool bold = false,
                FontRole font = FontRole::Display) {
    return {.Size = size, .Font = font, .Bold = bold, .Color = colour, .Align = align};
}

// A row that takes the taps that reach it, so a tap between its buttons (or on a dead rung) does not close
// the sheet; its hairline along the bottom.
RectTransform* Row(Kit& kit, GameObject& area, const char* name, float y, float h) {
    RectTransform* row = kit.Block(area, name, {0, y, AreaWidth, h}, palette::Clear);
    row->Object().AddComponent<engine::Button>();
    kit.Block(row->Object(), "hair", {0, h - 1, AreaWidth, 1}, palette::Line);
    return row;
}

// A filled rectangle "b" with its bold label filling it.
RectTransform* SheetButton(Kit& kit, GameObject& parent, std::string_view label, const Place& at,
                           glm::vec4 fill, glm::vec4 ink, float size, std::function<void()> onClick) {
    RectTransform* b = kit.Block(parent, "b", at, fill);
    kit.Text(b->Object(), label, Place::Fill(), Style(size, ink, engine::TextAnchor::MiddleCenter, true));
    b->Object().AddComponent<engine::Button>()->OnClick.Add(std::move(onClick));
    return b;
}

}  // namespace

ScopeUi::ScopeUi(const Deps& deps)
    : _session(deps.Session), _identity(deps.SignedIn), _work(deps.Work), _loader(deps.Loader) {}

ScopeUi::ButtonColours ScopeUi::ColoursFor(std::optional<core::Verdict> current) {
    if (!current) return {palette::Panel, palette::Dim, palette::Panel, palette::Dim};
    if (*current == core::Verdict::Avvik)
        return {palette::Panel, palette::Dim, palette::Bad, palette::DeepGround};
    return {palette::Ok, palette::DeepGround, palette::Panel, palette::Dim};
}

void ScopeUi::Build(GameObject& canvas) {
    if (_built) return;
    _built = true;
    Kit& kit = Kit::Of(canvas);

    // The veil over the whole screen: a tap on it, or on the sheet where no row or button takes it, closes
    // the sheet (the veil has no panel, so every tap that reaches it closes).
    engine::ModalLayer* veil = kit.Modal(canvas, "ScopeVeil", palette::Veil);
    _veil = veil;

    // The sheet along the bottom edge, with its hairline along the top.
    GameObject& sheet =
        kit.Block(veil->Object(), "Sheet", Place::AcrossBottom(0, SheetHeight), palette::DeepGround)
            ->Object();
    kit.Block(sheet, "hair", Place::Across(0, 1), palette::Line);
    _sheet = &sheet;

    _title =
        kit.Text(sheet, "", {18, 16, 300, 26}, Style(19, palette::Ink, engine::TextAnchor::UpperLeft, true));
    _sub = kit.Text(sheet, "", {18, 44, 340, 18},
                    Style(11, palette::Dim, engine::TextAnchor::UpperLeft, false, FontRole::Mono));
    SheetButton(kit, sheet, "Lukk", {300, 14, 74, 30}, palette::Line, palette::Dim, 12, [this] { Close(); });

    _ladder = &kit.Area(sheet, "Ladder", {14, 70, AreaWidth, 5 * RungHeight})->Object();
    _items = &kit.Area(sheet, "Items", {14, 266, AreaWidth, 4 * QuestionHeight})->Object();

    if (_session)
        _selected = _session->Selected.Subscribe([this](const core::ElementPtr& e) { OnSelected(e); });
    _back = kit.Back().Register(BackSlot::Scope, [this] { return TryBack(); });
}

// Both handlers capture this, so their subscriptions end with the component.
void ScopeUi::OnDestroy() {
    _selected.Reset();
    _back.Reset();
}

// Draws nothing: the new element reaches the rows at the next Rebuild, which OpenForCurrent runs
// before it shows the sheet.
void ScopeUi::OnSelected(const core::ElementPtr& e) {
    _current = e;
    _rung = "element";
}

void ScopeUi::OpenForCurrent() {
    engine::ModalLayer* veil = _veil.Get();
    if (!_current || !veil) return;
    if (_identity && !core::WriteRule::Allows(_identity->Who(), _identity->CurrentProject().get(),
                                              GetPlatform().Clock.Now()))
        return;
    Rebuild();
    veil->Show();
}

void ScopeUi::Close() {
    if (engine::ModalLayer* veil = _veil.Get()) veil->Close();
}

bool ScopeUi::IsOpen() const {
    engine::ModalLayer* veil = _veil.Get();
    return veil && veil->IsShown();
}

engine::GameObject* ScopeUi::Veil() const {
    engine::ModalLayer* veil = _veil.Get();
    return veil ? &veil->Object() : nullptr;
}

bool ScopeUi::TryBack() {
    if (!IsOpen()) return false;
    Close();
    return true;
}

int ScopeUi::AvvikCount() const {
    return _work ? _work->Log().AvvikCount() : 0;
}

// Uses the same ItemId as Answer, so the counts, the button colours and the repeat check all refer
// to the same point.
std::optional<core::Verdict> ScopeUi::VerdictAt(const std::string& scope,
                                                const std::optional<std::string>& scopeId, int index) const {
    if (!_session) return std::nullopt;
    return _session->VerdictAt(scope, scopeId.value_or(""), app::ScopeLadder::ItemId(scope, index));
}

void ScopeUi::Answer(const std::string& scope, const std::optional<std::string>& scopeId, int index,
                     core::Verdict verdict) {
    if (!_session) return;
    // An absent verdict equals neither answer, so a first tap goes through, as does a change from
    // one answer to the other.
    if (VerdictAt(scope, scopeId, index) == verdict) return;  // a second tap on a lit button
    _session->RecordAt(scope, scopeId, app::ScopeLadder::ItemId(scope, index), verdict);
    Changed.Raise();
    // Comes last because it clears the question rows, and on a tap the scope and scopeId passed in
    // belong to the handler of a button in one of them.
    Rebuild();
}

void ScopeUi::Rebuild() {
    GameObject* ladderArea = _ladder.Get();
    GameObject* itemsArea = _items.Get();
    if (!ladderArea || !itemsArea) return;
    const core::ElementIndex* index = _loader && _loader->Bundle() ? _loader->Bundle()->Index() : nullptr;
    const std::vector<Rung> ladder = app::ScopeLadder::LadderFor(_current, index);

    const Rung* chosen = nullptr;
    for (const Rung& r : ladder)
        if (!r.Dead && r.Kind == _rung) chosen = &r;
    if (!chosen) {
        _rung = "element";
        for (const Rung& r : ladder)
            if (!r.Dead && r.Kind == _rung) chosen = &r;
    }

    if (!ladder.empty()) {
        _title->Content = ladder.front().Label;
        _sub->Content = ladder.front().Note + "  ·  trykk et nivå";
    }

    Kit::Clear(*ladderArea);
    for (size_t i = 0; i < ladder.size(); ++i)
        BuildRung(*ladderArea, ladder[i], static_cast<int>(i), &ladder[i] == chosen);

    Kit::Clear(*itemsArea);
    if (!chosen) return;
    const auto& questions = app::ScopeLadder::Questions(chosen->Kind);
    for (size_t i = 0; i < questions.size(); ++i)
        BuildQuestion(*itemsArea, *chosen, static_cast<int>(i));
}

void ScopeUi::BuildRung(GameObject& area, const Rung& r, int position, bool chosen) {
    Kit& kit = Kit::Of(area);
    GameObject& o = Row(kit, area, "r", RungHeight * float(position), RungHeight)->Object();
    kit.Text(o, app::ScopeLadder::RungLabel(r.Kind), {2, 0, 66, RungHeight},
             Style(9, palette::Dim, engine::TextAnchor::MiddleLeft, false, FontRole::Mono));
    const std::string text = r.Dead ? r.Label + "  \u2014  " + r.Note : r.Label;
    const glm::vec4 colour = chosen ? palette::Timber : r.Dead ? palette::Dim : palette::Ink;
    kit.Text(o, text, {70, 0, 218, RungHeight}, Style(14, colour, engine::TextAnchor::MiddleLeft, chosen));
    if (r.Dead) return;

    const auto& questions = app::ScopeLadder::Questions(r.Kind);
    int answered = 0;
    for (size_t i = 0; i < questions.size(); ++i)
        answered += VerdictAt(r.Kind, r.Id, static_cast<int>(i)).has_value();
    kit.Text(o, std::to_string(answered) + "/" + std::to_string(questions.size()), {200, 0, 158, RungHeight},
             Style(11, palette::Dim, engine::TextAnchor::MiddleRight, false, FontRole::Mono));
    o.GetComponent<engine::Button>()->OnClick.Add([this, kind = r.Kind] {
        _rung = kind;
        Rebuild();
    });
}

void ScopeUi::BuildQuestion(GameObject& area, const Rung& r, int index) {
    Kit& kit = Kit::Of(area);
    const Q& q = app::ScopeLadder::Questions(r.Kind)[size_t(index)];
    GameObject& o = Row(kit, area, "q", QuestionHeight * float(index), QuestionHeight)->Object();
    kit.Text(o, q.Text, {2, 4, 240, 34}, Style(13, palette::Ink, engine::TextAnchor::UpperLeft));
    if (q.Req)
        kit.Text(o, "Krav: " + *q.Req + " · prosjektets toleranse", {2, 40, 240, 16},
                 Style(10, palette::Timber, engine::TextAnchor::UpperLeft, false, FontRole::Mono));
    else
        kit.Text(o, q.How, {2, 40, 240, 16}, Style(10, palette::Dim, engine::TextAnchor::UpperLeft));

    const ButtonColours c = ColoursFor(VerdictAt(r.Kind, r.Id, index));
    const std::string kind = r.Kind;
    const std::optional<std::string> id = r.Id;
    SheetButton(kit, o, "Bra", {248, 12, 52, 38}, c.BraFill, c.BraInk, 13,
                [this, kind, id, index] { Answer(kind, id, index, core::Verdict::Godkjent); });
    SheetButton(kit, o, "Avvik", {306, 12, 56, 38}, c.AvvikFill, c.AvvikInk, 13,
                [this, kind, id, index] { Answer(kind, id, index, core::Verdict::Avvik); });
}

}  // namespace tommerly::app
