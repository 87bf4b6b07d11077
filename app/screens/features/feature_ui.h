#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/screens/check/check_ui.h"
#include "app/screens/features/action_note.h"
#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_tab.h"
#include "core/checking/observation.h"
#include "core/checklists/checklist.h"
#include "core/checklists/checklist_answer.h"
#include "core/checklists/ks_report.h"
#include "core/deviations/avvik_board.h"
#include "core/model/element.h"
#include "core/pricing/price_list.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
class Text;
class VerticalStack;
}  // namespace tommerly::engine

namespace tommerly::app {

class AppRoot;
class CheckSession;
class TabRow;

// The row of tabs under the check screen's top bar and the five screens behind it: the checklist, the
// deviations, the options with their price, the self-inspection (KS) summary and the price settings. The
// first tab, "Kontroll", is the check screen's own controls. A screen can also be opened alone, without the
// tab row, under a back bar of its own. It owns the working data those screens show (the checklist and its
// answers, a deviation board, the price list and the chosen options), in memory for the life of the app;
// only the price list is written to a file. Main thread only.
class FeatureUi : public engine::Component, public CheckUi::FeatureTabs {
  public:
    // What it works with, given when it is added. The check screen's controls show exactly while "Kontroll"
    // does. Without a session answers and deviations are by "meg" on model version "v1"; without an app
    // root every tab shows and nothing is priced from a model.
    struct Deps {
        CheckUi* Check = nullptr;
        CheckSession* Session = nullptr;
        AppRoot* App = nullptr;
    };
    FeatureUi() = default;
    explicit FeatureUi(const Deps& deps);

    // The demo project's KS report header.
    static constexpr const char* KsProjectId = "361580";
    static constexpr const char* KsProjectName = "Linbakken 15";
    static constexpr const char* KsAddress = "Linbakken 15, 1234 Vika";
    static constexpr const char* KsBusiness = "Tommerly";

    // Builds the tab row and the five screens under `canvas`, once; applies the principal's rights and
    // shows "Kontroll".
    void Build(engine::GameObject& canvas);

    // --- The working data ---
    const core::Checklist& Checklist() const { return _checklist; }
    const core::ChecklistAnswers& Answers() const { return _answers; }
    const core::AvvikBoard& Board() const { return _board; }
    // The loaded price list, or null when there is none. Edited in place by the price settings.
    const core::PriceList* Prices() const override { return _prices ? &*_prices : nullptr; }
    // The chosen option ids, each once, in the order they were chosen.
    const std::vector<std::string>& ChosenTilvalg() const override { return _chosen; }

    // --- Showing ---
    // Makes `t` the current tab: its label bold in Ink, the others regular in Dim; its screen shows and the
    // others hide, and the check controls show exactly for "Kontroll". While the tab row is hidden (the
    // chrome is off, or a screen is or was open alone) only the current tab changes, so nothing appears
    // over the screen in front of the tabs.
    void Show(Tab t);
    Tab Current() const { return _current; }
    // Shows the tab buttons the signed-in principal may use; falls back to "Kontroll" when the current
    // tab's button has gone.
    void ApplyContext();
    // The tab row follows `on` and the alone bar hides; on shows the current tab again, off hides every
    // screen.
    void SetChromeVisible(bool on);
    // Opens the screen of `t` alone under a back bar titled `titleNo`; closing it runs `back`.
    void OpenAlone(Tab t, std::string_view titleNo, std::function<void()> back);
    // Hides the alone bar and its screen and runs the back action once. The tab row stays as it is.
    void CloseAlone();
    // The back key: closes the alone view; false when none was open.
    bool TryBack();
    bool AloneShowing() const;

    // --- Changing the data ---
    // Records (or records again) an answer to a checklist point by the session's user at the device's now.
    void AnswerItem(const core::ChecklistItem& item, core::Answer v);
    // Adds a deviation to the board (A001, A002, …) on `e` (none: element 0).
    void RaiseAvvik(const core::ElementPtr& e, std::optional<double> deviationMm, std::string text);
    // Adds the option to the chosen ones, or takes it away when it was chosen.
    void ToggleTilvalg(const std::string& optionId);
    // A price field's text for option number `index` of the list: a non-negative amount becomes the
    // option's amount at once and the options screen is rebuilt; anything else changes nothing. True when
    // the amount was taken.
    bool EditAmount(size_t index, std::string_view text);

    // --- The price list file ---
    std::optional<core::PriceList> LoadPrices();
    // Writes the current list; the note under "Lagre satser" says how it went.
    void SavePrices();
    // "Del som PDF": writes the KS report as a PDF; the note under the button says how it went.
    void ShareKs();
    const std::optional<ActionNote>& SaveNote() const { return _saveNote; }
    const std::optional<ActionNote>& ShareNote() const { return _shareNote; }

    // --- Rebuilding one screen's content from scratch (the old content goes at once) ---
    void RebuildSjekkliste();
    void RebuildAvvik();
    void RebuildTilvalg();
    void RebuildKs();
    void RebuildInnstillinger();

    // The parts, for the screens that hand over to these and for tests.
    engine::GameObject* TabBar() const;
    engine::GameObject* TabButton(Tab t) const;
    engine::Text* TabLabel(Tab t) const;
    engine::GameObject* Screen(Tab t) const;
    engine::RectTransform* Content(Tab t) const;
    engine::GameObject* AloneBar() const { return _aloneBar.Get(); }
    engine::Text* AloneTitle() const { return _aloneTitle.Get(); }

  protected:
    // Fits every screen's content height to what it holds.
    void Update() override;

  private:
    struct ScreenParts {
        engine::WeakRef<engine::GameObject> Root;
        engine::WeakRef<engine::RectTransform> Content;
        engine::WeakRef<engine::VerticalStack> Stack;  // sets the content's height; lays nothing
        size_t Fitted = static_cast<size_t>(-1);       // children at the last fit
    };

    void BuildTabRow(engine::GameObject& canvas);
    void BuildScreen(engine::GameObject& canvas, Tab t);
    void BuildAloneBar(engine::GameObject& canvas);
    void ShowScreensFor(Tab t);
    void SetKontroll(bool on);
    void OnRecorded(const core::ObservationPtr& o);
    engine::GameObject* EmptyContent(Tab t);
    void Fit(ScreenParts& s);
    std::string CurrentUser() const;
    core::KsReport Report() const;
    std::string ModelVersion() const;

    static size_t Slot(Tab t) { return static_cast<size_t>(t); }

    // Partners.
    engine::WeakRef<CheckUi> _check;
    engine::WeakRef<CheckSession> _session;
    engine::WeakRef<AppRoot> _app;

    // Working data.
    core::Checklist _checklist;
    core::ChecklistAnswers _answers;
    core::AvvikBoard _board;
    std::optional<core::PriceList> _prices;
    std::vector<std::string> _chosen;

    // UI.
    engine::WeakRef<engine::GameObject> _canvas;
    engine::WeakRef<TabRow> _tabRow;
    std::array<ScreenParts, TabCount> _screens;  // tabs 1 to 5
    Tab _current = Tab::Kontroll;
    engine::WeakRef<engine::GameObject> _aloneBar;
    engine::WeakRef<engine::Text> _aloneTitle;
    std::optional<Tab> _aloneTab;
    std::function<void()> _aloneBack;
    std::optional<ActionNote> _saveNote;
    std::optional<ActionNote> _shareNote;
    bool _built = false;

    engine::Subscription _whoChanged;
    engine::Subscription _recorded;
    engine::Subscription _ready;
    engine::Subscription _tapped;
    engine::Subscription _back;
};

}  // namespace tommerly::app
