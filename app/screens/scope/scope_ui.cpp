#include "app/screens/scope/scope_ui.h"

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/screens/typo.h"
#include "app/screens/ui.h"
#include "app/shell/app_root.h"
#include "core/org/can.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;

namespace {

constexpr float SheetWidth = 390;
constexpr float AreaWidth = 362;

void Mono(engine::Text* t) {
    t->Font = Typo::Mono(t->GetPlatform());
}

// Takes the area's rows out at once, so a tap or a look-up in the same frame meets only the new ones.
void Empty(GameObject& area) {
    engine::World& world = area.GetWorld();
    while (!area.Children().empty()) {
        GameObject* c = area.Children().back().get();
        c->SetActive(false);
        c->GetTransform().SetParent(nullptr);
        world.Destroy(c);
    }
}

// A row that swallows taps that reach it, so a tap between its buttons does not close the sheet.
RectTransform* Row(GameObject& area, const char* name, float y, float h) {
    RectTransform* row = Ui::Block(area, name, 0, y, AreaWidth, h, {0, 0, 0, 0});
    row->Object().AddComponent<engine::Button>();
    Ui::Block(row->Object(), "hair", 0, h - 1, AreaWidth, 1, ScopeUi::Line);
    return row;
}

// A filled rectangle "b" with its label filling it.
RectTransform* SheetButton(GameObject& parent, std::string_view label, float x, float y, float w, float h,
                           glm::vec4 fill, glm::vec4 ink, float size, std::function<void()> onClick) {
    RectTransform* b = Ui::Block(parent, "b", x, y, w, h, fill);
    Ui::Text(b->Object(), label, size, TextAnchor::MiddleCenter, ink, 0, 0, w, h, true);
    b->Object().AddComponent<engine::Button>()->OnClick.Add(std::move(onClick));
    return b;
}

}  // namespace

ScopeUi::ScopeUi(const Deps& deps) : _session(deps.Session), _app(deps.App) {}

ScopeUi::ButtonColours ScopeUi::ColoursFor(std::optional<core::Verdict> current) {
    if (!current) return {Panel, Dim, Panel, Dim};
    if (*current == core::Verdict::Avvik) return {Panel, Dim, Bad, Ground};
    return {Ok, Ground, Panel, Dim};
}

void ScopeUi::Build(GameObject& canvas) {
    if (_built) return;
    _built = true;

    // The veil over the whole screen: a tap on it, or one that the sheet's rows and buttons do not take,
    // closes the sheet.
    RectTransform* veil = Ui::Stretch(canvas, "ScopeVeil", VeilColour);
    veil->Object().AddComponent<engine::Button>()->OnClick.Add([this] { Close(); });
    _veil = &veil->Object();

    // The sheet along the bottom edge.
    GameObject* sheet = veil->Object().CreateChild("Sheet");
    auto* srt = sheet->AddComponent<RectTransform>();
    srt->AnchorMin = {0, 0};
    srt->AnchorMax = {1, 0};
    srt->Pivot = {0.5f, 0};
    srt->SetOffsets({0, 0}, {0, SheetHeight});
    sheet->AddComponent<engine::Image>()->Color = Ground;
    RectTransform* hair = Ui::Block(*sheet, "hair", 0, 0, 0, 1, Line);
    hair->AnchorMax = {1, 1};
    _sheet = sheet;

    _title = Ui::Text(*sheet, "", 19, TextAnchor::UpperLeft, Ink, 18, 16, 300, 26, true);
    _sub = Ui::Text(*sheet, "", 11, TextAnchor::UpperLeft, Dim, 18, 44, 340, 18, false);
    Mono(_sub.Get());
    SheetButton(*sheet, "Lukk", 300, 14, 74, 30, Line, Dim, 12, [this] { Close(); });

    _ladder = &Ui::Block(*sheet, "Ladder", 14, 70, AreaWidth, 5 * RungHeight, {0, 0, 0, 0})->Object();
    _ladder->GetComponent<engine::Image>()->RaycastTarget = false;
    _items = &Ui::Block(*sheet, "Items", 14, 266, AreaWidth, 4 * QuestionHeight, {0, 0, 0, 0})->Object();
    _items->GetComponent<engine::Image>()->RaycastTarget = false;

    veil->Object().SetActive(false);
    if (_session)
        _selected = _session->Selected.Subscribe([this](const core::ElementPtr& e) { OnSelected(e); });
}

void ScopeUi::OnDestroy() {
    _selected.Reset();
}

void ScopeUi::OnSelected(const core::ElementPtr& e) {
    _current = e;
    _rung = "element";
}

void ScopeUi::OpenForCurrent() {
    if (!_current || !_veil) return;
    if (_app && _app->Who() && !(_app->HasOpenProject() && _app->May(core::Can::RecordObservation))) return;
    Rebuild();
    _veil->SetActive(true);
    _veil->GetTransform().SetAsLastSibling();
}

void ScopeUi::Close() {
    if (GameObject* veil = _veil.Get()) veil->SetActive(false);
}

bool ScopeUi::IsOpen() const {
    GameObject* veil = _veil.Get();
    return veil && veil->ActiveSelf();
}

bool ScopeUi::TryBack() {
    if (!IsOpen()) return false;
    Close();
    return true;
}

int ScopeUi::AvvikCount() const {
    return _app ? _app->ObservationLog().AvvikCount() : 0;
}

std::optional<core::Verdict> ScopeUi::VerdictAt(const std::string& scope,
                                                const std::optional<std::string>& scopeId, int index) const {
    if (!_session) return std::nullopt;
    return _session->VerdictAt(scope, scopeId.value_or(""), ScopeLadder::ItemId(scope, index));
}

void ScopeUi::Answer(const std::string& scope, const std::optional<std::string>& scopeId, int index,
                     core::Verdict verdict) {
    if (!_session) return;
    if (VerdictAt(scope, scopeId, index) == verdict) return;  // a second tap on a lit button
    _session->RecordAt(scope, scopeId, ScopeLadder::ItemId(scope, index), verdict);
    Changed.Raise();
    Rebuild();
}

void ScopeUi::Rebuild() {
    GameObject* ladderArea = _ladder.Get();
    GameObject* itemsArea = _items.Get();
    if (!ladderArea || !itemsArea) return;
    const core::ElementIndex* index = _app && _app->Bundle() ? _app->Bundle()->Index() : nullptr;
    const std::vector<Rung> ladder = ScopeLadder::LadderFor(_current, index);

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

    Empty(*ladderArea);
    for (size_t i = 0; i < ladder.size(); ++i)
        BuildRung(*ladderArea, ladder[i], static_cast<int>(i), &ladder[i] == chosen);

    Empty(*itemsArea);
    if (!chosen) return;
    const auto& questions = ScopeLadder::Questions(chosen->Kind);
    for (size_t i = 0; i < questions.size(); ++i)
        BuildQuestion(*itemsArea, *chosen, static_cast<int>(i));
}

void ScopeUi::BuildRung(GameObject& area, const Rung& r, int position, bool chosen) {
    RectTransform* row = Row(area, "r", RungHeight * float(position), RungHeight);
    GameObject& o = row->Object();
    Mono(Ui::Text(o, ScopeLadder::RungLabel(r.Kind), 9, TextAnchor::MiddleLeft, Dim, 2, 0, 66, RungHeight,
                  false));
    const std::string text = r.Dead ? r.Label + "  \u2014  " + r.Note : r.Label;
    const glm::vec4 colour = chosen ? Timber : r.Dead ? Dim : Ink;
    Ui::Text(o, text, 14, TextAnchor::MiddleLeft, colour, 70, 0, 218, RungHeight, chosen);
    if (r.Dead) return;

    const auto& questions = ScopeLadder::Questions(r.Kind);
    int answered = 0;
    for (size_t i = 0; i < questions.size(); ++i)
        answered += VerdictAt(r.Kind, r.Id, static_cast<int>(i)).has_value();
    Mono(Ui::Text(o, std::to_string(answered) + "/" + std::to_string(questions.size()), 11,
                  TextAnchor::MiddleRight, Dim, 200, 0, 158, RungHeight, false));
    o.GetComponent<engine::Button>()->OnClick.Add([this, kind = r.Kind] {
        _rung = kind;
        Rebuild();
    });
}

void ScopeUi::BuildQuestion(GameObject& area, const Rung& r, int index) {
    const Q& q = ScopeLadder::Questions(r.Kind)[size_t(index)];
    RectTransform* row = Row(area, "q", QuestionHeight * float(index), QuestionHeight);
    GameObject& o = row->Object();
    Ui::Text(o, q.Text, 13, TextAnchor::UpperLeft, Ink, 2, 4, 240, 34, false);
    if (q.Req)
        Mono(Ui::Text(o, "Krav: " + *q.Req + " · prosjektets toleranse", 10, TextAnchor::UpperLeft, Timber, 2,
                      40, 240, 16, false));
    else
        Ui::Text(o, q.How, 10, TextAnchor::UpperLeft, Dim, 2, 40, 240, 16, false);

    const ButtonColours c = ColoursFor(VerdictAt(r.Kind, r.Id, index));
    const std::string kind = r.Kind;
    const std::optional<std::string> id = r.Id;
    SheetButton(o, "Bra", 248, 12, 52, 38, c.BraFill, c.BraInk, 13,
                [this, kind, id, index] { Answer(kind, id, index, core::Verdict::Godkjent); });
    SheetButton(o, "Avvik", 306, 12, 56, 38, c.AvvikFill, c.AvvikInk, 13,
                [this, kind, id, index] { Answer(kind, id, index, core::Verdict::Avvik); });
}

}  // namespace tommerly::app
