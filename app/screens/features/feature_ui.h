#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/screens/features/action_note.h"
#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_tab.h"
#include "core/checking/observation.h"
#include "core/checklists/checklist.h"
#include "core/checklists/checklist_answer.h"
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

class CheckSession;
class Identity;
class ModelLoader;
class TabRow;
class Workspace;

// The row of tabs under the check screen's top bar and the five screens behind it: the checklist, the
// deviations, the options with their price, the self-inspection (KS) summary and the price settings. The
// first tab, "Kontroll", is the check screen's own controls. A screen can also be opened alone, without the
// tab row, under a back bar of its own. The data they show and change (the checklist and its answers, the
// deviation board, the price list and the chosen options) is the workspace's. Main thread only.
class FeatureUi : public engine::Component {
  public:
    // What it works with, given when it is added. Without a session answers and deviations are by "meg" on
    // model version "v1"; without an identity every tab shows; without a loader nothing is priced from a
    // model; without a workspace the screens are empty.
    struct Deps {
        CheckSession* Session = nullptr;
        Identity* SignedIn = nullptr;
        Workspace* Work = nullptr;
        ModelLoader* Loader = nullptr;
    };
    FeatureUi() = default;
    explicit FeatureUi(const Deps& deps);

    // Builds the tab row and the five screens under `canvas`, once; applies the principal's rights and
    // shows "Kontroll".
    void Build(engine::GameObject& canvas);

    // The check screen's controls are to show exactly while "Kontroll" does: raised with true when it
    // shows, false when another screen does.
    engine::Event<bool> KontrollShown;

    // --- The working data, as the workspace holds it ---
    const core::Checklist& Checklist() const;
    const core::ChecklistAnswers& Answers() const;
    const core::AvvikBoard& Board() const;
    // The loaded price list, or null when there is none.
    const core::PriceList* Prices() const;
    const std::vector<std::string>& ChosenTilvalg() const;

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
    std::string ModelVersion() const;

    static size_t Slot(Tab t) { return static_cast<size_t>(t); }

    // Partners.
    engine::WeakRef<CheckSession> _session;
    Identity* _identity = nullptr;
    Workspace* _work = nullptr;
    engine::WeakRef<ModelLoader> _loader;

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
