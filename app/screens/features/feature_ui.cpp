#include "app/screens/features/feature_ui.h"

#include <algorithm>

#include "app/checking/check_session.h"
#include "app/documents/ks_pdf.h"
#include "app/model/element_bundle.h"
#include "app/screens/features/amount_text.h"
#include "app/screens/features/avvik_view.h"
#include "app/screens/features/feature_texts.h"
#include "app/screens/features/innstillinger_view.h"
#include "app/screens/features/ks_view.h"
#include "app/screens/features/recorded_avvik.h"
#include "app/screens/features/sjekkliste_view.h"
#include "app/screens/features/tilvalg_view.h"
#include "app/screens/kit/kit.h"
#include "app/screens/kit/tab_row.h"
#include "app/storage/price_store.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "core/checklists/ks.h"
#include "core/model/element_index.h"
#include "core/pricing/tilvalg.h"
#include "engine/platform/file_offer.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_stack.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using L = FeatureLook;

namespace {

// The tabs that have a screen of their own. Kontroll is left out, so loops over this list never
// touch slot 0 of `_screens`, which stays empty.
constexpr Tab ScreenTabs[] = {Tab::Sjekkliste, Tab::Avvik, Tab::Tilvalg, Tab::Ks, Tab::Innstillinger};

}  // namespace

FeatureUi::FeatureUi(const Deps& deps)
    : _session(deps.Session), _identity(deps.SignedIn), _work(deps.Work), _loader(deps.Loader) {}

// --- The working data -------------------------------------------------------------------------------------

namespace {
const core::Checklist NoChecklist{};
const core::ChecklistAnswers NoAnswers{};
const core::AvvikBoard NoBoard{};
const std::vector<std::string> NoneChosen{};
}  // namespace

const core::Checklist& FeatureUi::Checklist() const {
    return _work ? _work->Checklist() : NoChecklist;
}

const core::ChecklistAnswers& FeatureUi::Answers() const {
    return _work ? _work->Answers() : NoAnswers;
}

const core::AvvikBoard& FeatureUi::Board() const {
    return _work ? _work->Board() : NoBoard;
}

const core::PriceList* FeatureUi::Prices() const {
    return _work ? _work->Prices() : nullptr;
}

const std::vector<std::string>& FeatureUi::ChosenTilvalg() const {
    return _work ? _work->ChosenTilvalg() : NoneChosen;
}

// --- Building --------------------------------------------------------------------------------------------

void FeatureUi::Build(GameObject& canvas) {
    if (_built) return;
    _built = true;
    _canvas = &canvas;

    BuildTabRow(canvas);
    for (Tab t : ScreenTabs)
        BuildScreen(canvas, t);

    RebuildSjekkliste();
    RebuildAvvik();
    RebuildTilvalg();
    RebuildKs();
    RebuildInnstillinger();

    if (_identity)
        _whoChanged = _identity->WhoChanged.Subscribe([this](const core::PrincipalPtr&) { ApplyContext(); });
    // The model's quantities price the per-unit options, and the model loads after the screens exist.
    if (_loader) _ready = _loader->Ready.Subscribe([this] { RebuildTilvalg(); });
    // An "Avvik" recorded on an element in the check screen goes onto the board, so the deviations tab is
    // never empty after one was recorded.
    if (_session)
        _recorded = _session->Recorded.Subscribe([this](const core::ObservationPtr& o) { OnRecorded(o); });
    _back = Kit::Of(canvas).Back().Register(BackSlot::Features, [this] { return TryBack(); });

    ApplyContext();
    Show(Tab::Kontroll);
}

void FeatureUi::BuildTabRow(GameObject& canvas) {
    std::vector<std::string> labels;
    for (int i = 0; i < TabCount; ++i)
        labels.emplace_back(app::TabLabel(static_cast<Tab>(i)));
    TabRow* row = TabRow::Build(Kit::Of(canvas), canvas, "Tabs", Place::Across(56, 44), labels,
                                {.Fill = palette::CameraGround,
                                 .Size = 12,
                                 .Font = FontRole::Body,
                                 .Chosen = palette::Ink,
                                 .Other = palette::CameraDim});
    _tabRow = row;
    _tapped = row->Tapped.Subscribe([this](size_t i) { Show(static_cast<Tab>(i)); });
}

void FeatureUi::BuildScreen(GameObject& canvas, Tab t) {
    Kit& kit = Kit::Of(canvas);
    RectTransform* viewport = kit.Block(canvas, std::string("Screen") + TabScreenName(t),
                                        Place::Fill(0, 100, 0, 0), palette::CameraGround);
    GameObject& screen = viewport->Object();
    screen.AddComponent<engine::RectMask>();
    RectTransform* content = kit.Area(screen, "Content", Place::Across(0, 1200));
    auto* stack = content->Object().AddComponent<engine::VerticalStack>();
    stack->Arrange = false;
    stack->BottomMargin = 32;
    stack->MinHeight = 1;

    Kit::VerticalScroll(screen, content, viewport);

    screen.SetActive(false);
    _screens[Slot(t)] = {&screen, content, stack};
}

void FeatureUi::BuildAloneBar(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    GameObject& bar = kit.Block(canvas, "Alone", Place::Across(0, 100), palette::CameraGround)->Object();
    // The back button over the bar's lower 56 units, from x 8 to 96: transparent, but it takes the tap.
    GameObject& back = kit.Block(bar, "Back", {8, 44, 88, 56}, palette::Clear)->Object();
    back.AddComponent<engine::Button>()->OnClick.Add([this] { CloseAlone(); });
    kit.Text(back, "\u2039 Tilbake", Place::Fill(),
             {.Size = 15,
              .Font = FontRole::Body,
              .Bold = true,
              .Color = palette::CameraTimber,
              .Align = engine::TextAnchor::MiddleLeft,
              .Wrap = false});
    _aloneTitle = kit.Text(bar, "", Place::Fill(100, 44, 100, 0),
                           {.Size = 15,
                            .Font = FontRole::Body,
                            .Bold = true,
                            .Color = palette::Ink,
                            .Align = engine::TextAnchor::MiddleCenter,
                            .Wrap = false});
    _aloneBar = &bar;
}

// --- Showing ----------------------------------------------------------------------------------------------

void FeatureUi::Show(Tab t) {
    // Stored before the early return below, so a tab picked while the row is hidden is the one
    // SetChromeVisible(true) brings up.
    _current = t;
    if (TabRow* row = _tabRow.Get()) row->Select(Slot(t));
    // The tab row hidden (the drawing or the home screen is in front, or a screen is open alone): only
    // remember the tab, so a change of principal meanwhile shows neither a screen nor the check controls
    // over what is in front.
    const GameObject* bar = TabBar();
    if (!bar || !bar->ActiveSelf() || AloneShowing()) return;
    ShowScreensFor(t);
    SetKontroll(t == Tab::Kontroll);
}

void FeatureUi::ShowScreensFor(Tab t) {
    // Passing Kontroll matches no entry in the list and therefore hides every screen;
    // SetChromeVisible uses this to clear them all.
    for (Tab s : ScreenTabs)
        if (GameObject* root = _screens[Slot(s)].Root.Get()) root->SetActive(s == t);
}

void FeatureUi::SetKontroll(bool on) {
    KontrollShown.Raise(on);
}

void FeatureUi::ApplyContext() {
    const bool projectOpen = !_identity || _identity->HasOpenProject();
    const auto may = [this](core::Can what) { return !_identity || _identity->May(what); };
    TabRow* row = _tabRow.Get();
    if (!row) return;
    for (int i = 0; i < TabCount; ++i)
        row->SetVisible(size_t(i), TabShown(static_cast<Tab>(i), projectOpen, may));
    if (!row->IsVisible(Slot(_current))) Show(Tab::Kontroll);
}

void FeatureUi::SetChromeVisible(bool on) {
    if (GameObject* bar = TabBar()) bar->SetActive(on);
    // The alone view is dropped without running its back action. The bar has to be hidden before
    // Show is called, because Show changes no screen while AloneShowing is true.
    if (GameObject* alone = _aloneBar.Get()) alone->SetActive(false);
    _aloneTab.reset();
    if (on)
        Show(_current);
    else
        ShowScreensFor(Tab::Kontroll);  // every screen hidden
}

void FeatureUi::OpenAlone(Tab t, std::string_view titleNo, std::function<void()> back) {
    GameObject* canvas = _canvas.Get();
    // Kontroll has no screen that could be opened alone. `_current` is left untouched below, so
    // the tab chosen earlier survives the alone view.
    if (!canvas || t == Tab::Kontroll) return;
    _aloneBack = std::move(back);
    _aloneTab = t;
    if (GameObject* bar = TabBar()) bar->SetActive(false);
    SetKontroll(false);
    ShowScreensFor(t);
    if (!_aloneBar) BuildAloneBar(*canvas);
    _aloneTitle->Content = std::string(titleNo);
    _aloneBar->SetActive(true);
    // The screen is raised first and the bar after it, so the bar ends up as the last sibling,
    // above the screen. In the other order the screen would come after its own back bar.
    if (GameObject* screen = _screens[Slot(t)].Root.Get()) screen->GetTransform().SetAsLastSibling();
    _aloneBar->GetTransform().SetAsLastSibling();
}

void FeatureUi::CloseAlone() {
    if (GameObject* bar = _aloneBar.Get()) bar->SetActive(false);
    if (_aloneTab)
        if (GameObject* screen = _screens[Slot(*_aloneTab)].Root.Get()) screen->SetActive(false);
    _aloneTab.reset();
    // The action is moved out of the member, and the alone state is already cleared, before it
    // runs. It may therefore open another screen alone: the new tab and back action are kept, and
    // this one cannot run twice.
    std::function<void()> back = std::exchange(_aloneBack, nullptr);
    if (back) back();
}

bool FeatureUi::AloneShowing() const {
    GameObject* bar = _aloneBar.Get();
    // The bar's own active flag decides, not `_aloneTab`; Show and the back key both rely on this
    // answer.
    return bar && bar->ActiveSelf();
}

bool FeatureUi::TryBack() {
    if (!AloneShowing()) return false;
    CloseAlone();
    return true;
}

GameObject* FeatureUi::TabBar() const {
    TabRow* row = _tabRow.Get();
    return row ? &row->Object() : nullptr;
}

GameObject* FeatureUi::TabButton(Tab t) const {
    TabRow* row = _tabRow.Get();
    return row ? row->Tab(Slot(t)) : nullptr;
}

engine::Text* FeatureUi::TabLabel(Tab t) const {
    TabRow* row = _tabRow.Get();
    return row ? row->Label(Slot(t)) : nullptr;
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
    if (!_work) return;
    _work->Answer(item, v, CurrentUser());
    RebuildSjekkliste();
    RebuildKs();
}

void FeatureUi::RaiseAvvik(const core::ElementPtr& e, std::optional<double> deviationMm, std::string text) {
    if (!_work) return;
    _work->RaiseAvvik(e, deviationMm, std::move(text), CurrentUser(), ModelVersion());
    RebuildAvvik();
}

void FeatureUi::OnRecorded(const core::ObservationPtr& o) {
    if (!o || !_session) return;
    core::ElementPtr element;
    if (_loader && _loader->Bundle() && _loader->Bundle()->Index())
        element = _loader->Bundle()->Index()->ById(o->ElementId);
    const std::optional<RecordedAvvik> raised = RecordedAvvik::From(*o, element, _session->LastDelta());
    if (raised) RaiseAvvik(raised->Element, raised->DeviationMm, raised->TextNo);
}

void FeatureUi::ToggleTilvalg(const std::string& optionId) {
    if (!_work) return;
    _work->ToggleTilvalg(optionId);
    RebuildTilvalg();
}

bool FeatureUi::EditAmount(size_t index, std::string_view text) {
    const std::optional<core::Decimal> amount = AmountText::Parse(text);
    if (!_work || !amount || !_work->SetAmount(index, *amount)) return false;
    RebuildTilvalg();
    return true;
}

// --- The price list file and the PDF ---------------------------------------------------------------------

void FeatureUi::SavePrices() {
    if (!_work) return;
    const std::optional<PriceSaveResult> saved = _work->SavePrices();
    if (!saved) return;
    _saveNote = ActionNote{saved->NoteNo, saved->Saved};
    RebuildInnstillinger();
    RebuildTilvalg();
}

void FeatureUi::ShareKs() {
    if (!_work) return;
    const KsPdfResult written = KsPdf::Write(GetPlatform(), _work->Report(ModelVersion(), CurrentUser()));
    _shareNote = ActionNote{written.NoteNo, written.Ok()};
    // In the browser the file is then offered (the share sheet, else a download); on the desktop it stays.
    if (written.Ok()) engine::FileOffer::Offer(written.Path, "application/pdf");
    RebuildKs();
}

// --- Rebuilding ------------------------------------------------------------------------------------------

GameObject* FeatureUi::EmptyContent(Tab t) {
    // Null until BuildScreen has run for the tab; the rebuilds then return early, and a change to
    // the data simply has no screen to update.
    RectTransform* content = _screens[Slot(t)].Content.Get();
    if (!content) return nullptr;
    Kit::Clear(content->Object());
    return &content->Object();
}

void FeatureUi::RebuildSjekkliste() {
    GameObject* content = EmptyContent(Tab::Sjekkliste);
    if (!content) return;
    SjekklisteView::Fill(*content, Checklist(), Answers(),
                         [this](const core::ChecklistItem& item) { AnswerItem(item, core::Answer::Ok); });
}

void FeatureUi::RebuildAvvik() {
    GameObject* content = EmptyContent(Tab::Avvik);
    if (!content) return;
    AvvikView::Fill(*content, Board(), GetPlatform().Clock.Now());
}

void FeatureUi::RebuildTilvalg() {
    GameObject* content = EmptyContent(Tab::Tilvalg);
    if (!content) return;
    std::optional<core::Quote> quote;
    if (const core::PriceList* prices = Prices()) {
        const core::ElementIndex* index = _loader && _loader->Bundle() ? _loader->Bundle()->Index() : nullptr;
        const core::Quantities quantities = index ? core::Tilvalg::QuantitiesFrom(index) : core::Quantities{};
        quote = core::Tilvalg::Build(prices, ChosenTilvalg(), &quantities, GetPlatform().Clock.Now());
    }
    TilvalgView::Fill(*content, Prices(), ChosenTilvalg(), quote ? &*quote : nullptr,
                      [this](const std::string& id) { ToggleTilvalg(id); });
}

void FeatureUi::RebuildKs() {
    GameObject* content = EmptyContent(Tab::Ks);
    if (!content) return;
    if (!_work) return;
    KsView::Fill(
        *content, _work->Report(ModelVersion(), CurrentUser()), [this] { ShareKs(); }, _shareNote);
}

void FeatureUi::RebuildInnstillinger() {
    GameObject* content = EmptyContent(Tab::Innstillinger);
    if (!content) return;
    // The view reports an edit by the option's position in the list, and EditAmount checks that
    // index again before using it.
    InnstillingerView::Fill(
        *content, Prices(), [this](size_t i, const std::string& text) { EditAmount(i, text); },
        [this] { SavePrices(); }, _saveNote);
}

// --- Fitting the content heights -------------------------------------------------------------------------

void FeatureUi::Update() {
    // Hidden screens are fitted too, so a tab's content height is already set when it is opened.
    for (Tab t : ScreenTabs)
        Fit(_screens[Slot(t)]);
}

void FeatureUi::Fit(ScreenParts& s) {
    RectTransform* content = s.Content.Get();
    engine::VerticalStack* stack = s.Stack.Get();
    if (!content || !stack) return;
    const size_t children = content->Object().Children().size();
    // The layout runs only when the number of children differs from the last fit, which keeps the
    // work per update small. `Fitted` starts at the largest size_t, a count no content reaches, so
    // the first pass always fits, even with no children.
    if (children == s.Fitted) return;
    stack->Layout();  // 32 under the lowest child, at least 1
    s.Fitted = children;
}

}  // namespace tommerly::app
