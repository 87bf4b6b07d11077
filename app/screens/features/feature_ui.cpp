#include "app/screens/features/feature_ui.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/screens/features/amount_text.h"
#include "app/screens/features/avvik_view.h"
#include "app/screens/features/feature_texts.h"
#include "app/screens/features/innstillinger_view.h"
#include "app/screens/features/ks_view.h"
#include "app/screens/features/recorded_avvik.h"
#include "app/screens/features/sjekkliste_view.h"
#include "app/screens/features/tilvalg_view.h"
#include "app/shell/app_root.h"
#include "core/checklists/ks.h"
#include "core/checklists/starter_checklist.h"
#include "core/model/element_index.h"
#include "core/pricing/price_list_json.h"
#include "core/pricing/tilvalg.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using L = FeatureLook;

namespace {

constexpr Tab ScreenTabs[] = {Tab::Sjekkliste, Tab::Avvik, Tab::Tilvalg, Tab::Ks, Tab::Innstillinger};

// A rectangle across the top of `parent`, from `top` to `bottom` units below its top edge (a negative
// bottom reaches to the parent's bottom edge).
RectTransform* Band(GameObject& o, float top, float height) {
    auto* rt = o.AddComponent<RectTransform>();
    rt->AnchorMin = {0, 1};
    rt->AnchorMax = {1, 1};
    rt->Pivot = {0.5f, 1};
    rt->SetOffsets({0, -top - height}, {0, -top});
    return rt;
}

}  // namespace

FeatureUi::FeatureUi(Deps deps)
    : _session(deps.Session), _app(deps.App), _kontrollVisible(std::move(deps.KontrollVisible)) {}

// --- Building --------------------------------------------------------------------------------------------

void FeatureUi::Build(GameObject& canvas) {
    if (_built) return;
    _built = true;
    _canvas = &canvas;
    _checklist = core::StarterChecklist::Build();
    _prices = LoadPrices();

    BuildTabRow(canvas);
    for (Tab t : ScreenTabs)
        BuildScreen(canvas, t);

    RebuildSjekkliste();
    RebuildAvvik();
    RebuildTilvalg();
    RebuildKs();
    RebuildInnstillinger();

    if (_app) _whoChanged = _app->WhoChanged.Subscribe([this](const core::PrincipalPtr&) { ApplyContext(); });
    // An "Avvik" recorded on an element in the check screen goes onto the board, so the deviations tab is
    // never empty after one was recorded.
    if (_session)
        _recorded = _session->Recorded.Subscribe([this](const core::ObservationPtr& o) { OnRecorded(o); });

    ApplyContext();
    Show(Tab::Kontroll);
}

void FeatureUi::BuildTabRow(GameObject& canvas) {
    GameObject* bar = canvas.CreateChild("Tabs");
    Band(*bar, 56, 44);
    bar->AddComponent<engine::Image>()->Color = L::Ground;
    _tabBar = bar;
    for (int i = 0; i < TabCount; ++i) {
        const Tab t = static_cast<Tab>(i);
        GameObject* b = bar->CreateChild(std::string("Tab") + app::TabLabel(t));
        auto* rt = b->AddComponent<RectTransform>();
        rt->AnchorMin = {float(i) / TabCount, 0};
        rt->AnchorMax = {float(i + 1) / TabCount, 1};
        rt->SetOffsets({0, 0}, {0, 0});
        b->AddComponent<engine::Image>()->Color = L::Transparent;  // no fill, but it takes the tap
        b->AddComponent<engine::Button>()->OnClick.Add([this, t] { Show(t); });
        _tabButtons[Slot(t)] = b;
        _tabLabels[Slot(t)] = L::Fill(*b, app::TabLabel(t), 12, L::Dim, {.Centre = true, .Middle = true});
    }
}

void FeatureUi::BuildScreen(GameObject& canvas, Tab t) {
    GameObject* screen = canvas.CreateChild(std::string("Screen") + TabScreenName(t));
    auto* rt = screen->AddComponent<RectTransform>();
    rt->Stretch();
    rt->SetOffsets({0, 0}, {0, -100});
    screen->AddComponent<engine::Image>()->Color = L::Ground;
    screen->AddComponent<engine::RectMask>();

    GameObject* content = screen->CreateChild("Content");
    RectTransform* crt = Band(*content, 0, 1200);

    auto* scroll = screen->AddComponent<engine::ScrollRect>();
    scroll->Content = crt;
    scroll->Viewport = rt;
    scroll->Horizontal = false;
    scroll->Vertical = true;
    scroll->MovementType = engine::MovementType::Elastic;
    scroll->Elasticity = 0.1f;
    scroll->Inertia = true;
    scroll->DecelerationRate = 0.135f;
    scroll->ScrollSensitivity = 20;

    screen->SetActive(false);
    _screens[Slot(t)] = {screen, crt};
}

void FeatureUi::BuildAloneBar(GameObject& canvas) {
    GameObject* bar = canvas.CreateChild("Alone");
    Band(*bar, 0, 100);
    bar->AddComponent<engine::Image>()->Color = L::Ground;

    GameObject* back = bar->CreateChild("Back");
    auto* brt = back->AddComponent<RectTransform>();
    brt->AnchorMin = {0, 1};
    brt->AnchorMax = {0, 1};
    brt->Pivot = {0, 1};
    brt->SetOffsets({8, -100}, {96, -44});
    back->AddComponent<engine::Image>()->Color = L::Transparent;
    back->AddComponent<engine::Button>()->OnClick.Add([this] { CloseAlone(); });
    L::Fill(*back, "\u2039 Tilbake", 15, L::Timber, {.Bold = true, .Middle = true});

    GameObject* title = bar->CreateChild("Title");
    auto* trt = Band(*title, 44, 56);
    trt->SetOffsets({100, -100}, {-100, -44});
    _aloneTitle = L::Fill(*title, "", 15, L::Ink, {.Bold = true, .Centre = true, .Middle = true});
    _aloneBar = bar;
}

// --- Showing ----------------------------------------------------------------------------------------------

void FeatureUi::Show(Tab t) {
    _current = t;
    for (int i = 0; i < TabCount; ++i) {
        engine::Text* label = _tabLabels[size_t(i)].Get();
        if (!label) continue;
        const bool chosen = static_cast<Tab>(i) == t;
        label->Color = chosen ? L::Ink : L::Dim;
        label->Style = chosen ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    }
    // Hidden chrome (the drawing covers the tabs) or a screen open alone: only remember the tab, so a
    // change of principal meanwhile neither shows a screen nor the check controls over what is in front.
    if (!_chromeOn || AloneShowing()) return;
    ShowScreensFor(t);
    SetKontroll(t == Tab::Kontroll);
}

void FeatureUi::ShowScreensFor(Tab t) {
    for (Tab s : ScreenTabs)
        if (GameObject* root = _screens[Slot(s)].Root.Get()) root->SetActive(s == t);
}

void FeatureUi::SetKontroll(bool on) {
    if (_kontrollVisible) _kontrollVisible(on);
}

void FeatureUi::ApplyContext() {
    const bool projectOpen = !_app || _app->HasOpenProject();
    const auto may = [this](core::Can what) { return !_app || _app->May(what); };
    for (int i = 0; i < TabCount; ++i)
        if (GameObject* b = _tabButtons[size_t(i)].Get())
            b->SetActive(TabShown(static_cast<Tab>(i), projectOpen, may));
    GameObject* current = _tabButtons[Slot(_current)].Get();
    if (current && !current->ActiveSelf()) Show(Tab::Kontroll);
}

void FeatureUi::SetChromeVisible(bool on) {
    _chromeOn = on;
    if (GameObject* bar = _tabBar.Get()) bar->SetActive(on);
    if (GameObject* alone = _aloneBar.Get()) alone->SetActive(false);
    _aloneTab.reset();
    if (on)
        Show(_current);
    else
        ShowScreensFor(Tab::Kontroll);  // every screen hidden
}

void FeatureUi::OpenAlone(Tab t, std::string_view titleNo, std::function<void()> back) {
    GameObject* canvas = _canvas.Get();
    if (!canvas || t == Tab::Kontroll) return;
    _aloneBack = std::move(back);
    _aloneTab = t;
    if (GameObject* bar = _tabBar.Get()) bar->SetActive(false);
    SetKontroll(false);
    ShowScreensFor(t);
    if (!_aloneBar) BuildAloneBar(*canvas);
    _aloneTitle->Content = std::string(titleNo);
    _aloneBar->SetActive(true);
    if (GameObject* screen = _screens[Slot(t)].Root.Get()) screen->GetTransform().SetAsLastSibling();
    _aloneBar->GetTransform().SetAsLastSibling();
}

void FeatureUi::CloseAlone() {
    if (GameObject* bar = _aloneBar.Get()) bar->SetActive(false);
    if (_aloneTab)
        if (GameObject* screen = _screens[Slot(*_aloneTab)].Root.Get()) screen->SetActive(false);
    _aloneTab.reset();
    std::function<void()> back = std::exchange(_aloneBack, nullptr);
    if (back) back();
}

bool FeatureUi::AloneShowing() const {
    GameObject* bar = _aloneBar.Get();
    return bar && bar->ActiveSelf();
}

bool FeatureUi::TryBack() {
    if (!AloneShowing()) return false;
    CloseAlone();
    return true;
}

GameObject* FeatureUi::TabButton(Tab t) const {
    return _tabButtons[Slot(t)].Get();
}

engine::Text* FeatureUi::TabLabel(Tab t) const {
    return _tabLabels[Slot(t)].Get();
}

GameObject* FeatureUi::Screen(Tab t) const {
    return _screens[Slot(t)].Root.Get();
}

RectTransform* FeatureUi::Content(Tab t) const {
    return _screens[Slot(t)].Content.Get();
}

// --- Changing the data -----------------------------------------------------------------------------------

std::string FeatureUi::CurrentUser() const {
    return _session ? _session->CurrentUser : "meg";
}

std::string FeatureUi::ModelVersion() const {
    return _session ? _session->ModelVersion : "v1";
}

void FeatureUi::AnswerItem(const core::ChecklistItem& item, core::Answer v) {
    core::ChecklistAnswer a;
    a.ItemId = item.Id;
    a.Answer = v;
    a.Who = CurrentUser();
    a.HasPhoto = false;
    a.At = GetPlatform().Clock.Now();
    _answers.insert_or_assign(item.Id, std::move(a));
    RebuildSjekkliste();
    RebuildKs();
}

void FeatureUi::RaiseAvvik(const core::ElementPtr& e, std::optional<double> deviationMm, std::string text) {
    auto a = std::make_shared<core::Avvik>();
    a->Id = FeatureTexts::AvvikId(static_cast<int>(_board.All().size()) + 1);
    a->TextNo = std::move(text);
    a->ElementId = e ? e->Id : 0;
    a->DeviationMm = deviationMm;
    a->RaisedBy = CurrentUser();
    a->RaisedAt = GetPlatform().Clock.Now();
    a->ModelVersion = ModelVersion();
    _board.Add(std::move(a));
    RebuildAvvik();
}

void FeatureUi::OnRecorded(const core::ObservationPtr& o) {
    if (!o || !_session) return;
    core::ElementPtr element;
    if (_app && _app->Bundle() && _app->Bundle()->Index())
        element = _app->Bundle()->Index()->ById(o->ElementId);
    const std::optional<RecordedAvvik> raised = RecordedAvvik::From(*o, element, _session->LastDelta());
    if (raised) RaiseAvvik(raised->Element, raised->DeviationMm, raised->TextNo);
}

void FeatureUi::ToggleTilvalg(const std::string& optionId) {
    const auto it = std::find(_chosen.begin(), _chosen.end(), optionId);
    if (it == _chosen.end())
        _chosen.push_back(optionId);
    else
        _chosen.erase(it);
    RebuildTilvalg();
}

bool FeatureUi::EditAmount(size_t index, std::string_view text) {
    if (!_prices || index >= _prices->Options.size()) return false;
    const std::optional<core::Decimal> amount = AmountText::Parse(text);
    if (!amount) return false;
    _prices->Options[index].Amount = *amount;
    RebuildTilvalg();
    return true;
}

// --- The price list file and the PDF ---------------------------------------------------------------------

std::optional<core::PriceList> FeatureUi::LoadPrices() {
    engine::Platform& platform = GetPlatform();
    const std::string path = platform.PackageFolder + "/tilvalg.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        platform.Log.Warning("[Tommerly] tilvalg.json could not be read: " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    core::PriceListJson::ReadResult read = core::PriceListJson::Parse(text.str());
    if (!read.List) platform.Log.Warning("[Tommerly] tilvalg.json could not be read: " + read.Error);
    return std::move(read.List);
}

void FeatureUi::SavePrices() {
    _saveNote = ActionNote{"Kunne ikke lagre: prislisten kan ikke lagres ennå", false};
    RebuildInnstillinger();
    RebuildTilvalg();
}

void FeatureUi::ShareKs() {
    RebuildKs();
}

// --- Rebuilding ------------------------------------------------------------------------------------------

GameObject* FeatureUi::EmptyContent(Tab t) {
    RectTransform* content = _screens[Slot(t)].Content.Get();
    if (!content) return nullptr;
    L::Clear(content->Object());
    return &content->Object();
}

void FeatureUi::RebuildSjekkliste() {
    GameObject* content = EmptyContent(Tab::Sjekkliste);
    if (!content) return;
    SjekklisteView::Fill(*content, _checklist, _answers,
                         [this](const core::ChecklistItem& item) { AnswerItem(item, core::Answer::Ok); });
}

void FeatureUi::RebuildAvvik() {
    GameObject* content = EmptyContent(Tab::Avvik);
    if (!content) return;
    AvvikView::Fill(*content, _board, GetPlatform().Clock.Now());
}

void FeatureUi::RebuildTilvalg() {
    GameObject* content = EmptyContent(Tab::Tilvalg);
    if (!content) return;
    std::optional<core::Quote> quote;
    if (_prices) {
        const core::ElementIndex* index = _app && _app->Bundle() ? _app->Bundle()->Index() : nullptr;
        const core::Quantities quantities = index ? core::Tilvalg::QuantitiesFrom(index) : core::Quantities{};
        quote = core::Tilvalg::Build(&*_prices, _chosen, &quantities, GetPlatform().Clock.Now());
    }
    TilvalgView::Fill(*content, Prices(), _chosen, quote ? &*quote : nullptr,
                      [this](const std::string& id) { ToggleTilvalg(id); });
}

void FeatureUi::RebuildKs() {
    GameObject* content = EmptyContent(Tab::Ks);
    if (!content) return;
    const core::KsReport report =
        core::Ks::Build(KsProjectId, KsProjectName, KsAddress, KsBusiness, ModelVersion(), CurrentUser(),
                        GetPlatform().Clock.Now(), &_checklist, &_answers, nullptr);
    KsView::Fill(*content, report, nullptr, _shareNote);
}

void FeatureUi::RebuildInnstillinger() {
    GameObject* content = EmptyContent(Tab::Innstillinger);
    if (!content) return;
    InnstillingerView::Fill(
        *content, Prices(), [this](size_t i, const std::string& text) { EditAmount(i, text); },
        [this] { SavePrices(); }, _saveNote);
}

// --- Fitting the content heights -------------------------------------------------------------------------

void FeatureUi::Update() {
    for (Tab t : ScreenTabs)
        Fit(_screens[Slot(t)]);
}

void FeatureUi::Fit(ScreenParts& s) {
    RectTransform* content = s.Content.Get();
    if (!content) return;
    const auto& children = content->Object().Children();
    if (children.size() == s.Fitted) return;
    // Distances below the content's top edge, from each child's rectangle in a content of its own width.
    const engine::UiRect parent{{0, -content->SizeDelta.y}, {1, 0}};
    float lowest = 0;
    for (const auto& c : children) {
        if (c->IsDestroyed()) continue;
        if (const auto* rt = c->GetComponent<RectTransform>())
            lowest = std::max(lowest, -rt->RectIn(parent).Min.y);
    }
    content->SizeDelta.y = std::max(32 + lowest, 1.0f);
    s.Fitted = children.size();
}

}  // namespace tommerly::app
