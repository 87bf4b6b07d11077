#include "app/screens/guest/guest_ui.h"

#include "app/account/account_service.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;

namespace {

// A finger dragged over the window onto the house turns it, instead of scrolling the sheet.
class WindowDrag : public engine::Component, public engine::DragHandler {
  public:
    explicit WindowDrag(engine::WeakRef<GuestHouseView> house) : _house(std::move(house)) {}
    void OnBeginDrag(const engine::PointerEvent&) override {}
    void OnDrag(const engine::PointerEvent& e) override {
        if (GuestHouseView* h = _house.Get()) h->Orbit(e.Delta);
    }
    void OnEndDrag(const engine::PointerEvent&) override {}

  private:
    engine::WeakRef<GuestHouseView> _house;
};

}  // namespace

void GuestUi::Build(GameObject& canvas) {
    if (_sheet.Root) return;
    Kit& kit = Kit::Of(canvas);
    _kit = &kit;
    engine::WeakRef<GuestUi> self(this);
    _sheet = Sheet::Build(kit, canvas, "Gjest", "Visningshus", [self] {
        if (self) self->TryBack();
    });
    _sheet.Hide();
    _backKey = kit.Back().Register(BackSlot::Guest, [self] { return self && self->TryBack(); });
    _redeemed = _service.GuestRedeemed.Subscribe([self](const GuestVisitOutcome& visit) {
        if (!self || !self->_waiting) return;
        self->_waiting = false;
        self->_visit = visit;
        if (!visit.RefusalNo) {
            // The model comes after the options: they show at once, the house when it is on the device.
            self->_fetching = true;
            self->_service.FetchGuestModel(visit);
        }
        self->Render();
    });
    _modelEnded = _service.GuestModelEnded.Subscribe(
        [self](const std::string& house, const std::optional<std::string>& sentence) {
            if (!self || !self->_fetching || !self->_visit || self->_visit->HouseId != house) return;
            self->ModelCame(sentence);
        });
}

void GuestUi::OnDestroy() {
    Cover(false);
    _backKey.Reset();
    _redeemed.Reset();
    _modelEnded.Reset();
    DropHouse();
}

void GuestUi::DropHouse() {
    _houseChanged.Reset();
    if (GuestHouseView* house = _house.Get()) house->Object().GetWorld().Destroy(&house->Object());
    _house = nullptr;
}

void GuestUi::Open(const std::string& code) {
    _waiting = true;
    _visit.reset();
    _fetching = false;
    _modelNote.reset();
    DropHouse();
    Render();
    _sheet.Show();
    _service.Redeem(code);
}

void GuestUi::ModelCame(const std::optional<std::string>& sentence) {
    _fetching = false;
    const auto folder = sentence ? std::nullopt : _service.GuestModelFolder(_visit->HouseId);
    if (!folder) {
        _modelNote = sentence.value_or(AccountService::NoGuestModelNo);
        Render();
        return;
    }
    GuestHouseView* house = GuestHouseView::Make(Object().GetWorld(), *folder);
    _house = house;
    engine::WeakRef<GuestUi> self(this);
    _houseChanged = house->Changed.Subscribe([self] {
        if (!self) return;
        if (GuestHouseView* h = self->_house.Get(); h && h->Failure()) self->_modelNote = *h->Failure();
        self->Render();
    });
    house->Show(IsOpen());
    Render();
}

void GuestUi::Cover(bool on) {
    if (!on) {
        for (const auto& o : _covered)
            if (GameObject* g = o.Get()) g->SetActive(true);
        _covered.clear();
        return;
    }
    GameObject* sheet = _sheet.Root.Get();
    engine::Transform* parent = sheet ? sheet->GetTransform().Parent() : nullptr;
    if (!parent) return;
    for (const auto& child : parent->Object().Children())
        // What takes the touches stays, or the sheet's own buttons would take none.
        if (child.get() != sheet && child->ActiveSelf() &&
            !child->GetComponentInChildren<engine::EventSystem>()) {
            child->SetActive(false);
            _covered.emplace_back(child.get());
        }
}

bool GuestUi::TryBack() {
    if (!IsOpen()) return false;
    _sheet.Hide();
    Cover(false);
    if (GuestHouseView* house = _house.Get()) house->Show(false);
    return true;
}

void GuestUi::Render() {
    Kit* kit = _kit.Get();
    if (!_sheet.Content || !kit) return;
    GameObject& content = _sheet.Rebuild();
    GuestHouseView* house = _house.Get();
    const bool model = house && house->Ready() && _visit && !_visit->RefusalNo;
    // Over the house the sheet is clear, so the model shows through the window at its top.
    if (auto* ground = _sheet.Root->GetComponent<engine::Image>())
        ground->Color = model ? palette::Clear : kit->Colors().Ground;
    if (house) house->Show(model && IsOpen());
    Cover(model && IsOpen());

    float y = 16;
    if (_waiting || !_visit) {
        kit->Text(content, OpeningNo, {16, y, 357, 24}, {.Size = 15, .Color = palette::Dim});
        _sheet.Content->SizeDelta.y = 80;
        return;
    }
    if (_visit->RefusalNo) {
        kit->Text(content, RefusedLeadNo, {16, y, 357, 24},
                  {.Size = 17, .Bold = true, .Color = palette::Ink});
        kit->Text(content, *_visit->RefusalNo, {16, y + 32, 357, 60}, {.Size = 14, .Color = palette::Timber},
                  "Reason");
        _sheet.Content->SizeDelta.y = 140;
        return;
    }
    // The window onto the house, with the button that turns it; the rest below on the sheet's ground.
    GameObject* body = &content;
    engine::RectTransform* panel = nullptr;
    if (model) {
        engine::RectTransform* windowRect =
            kit->Block(content, "Modell", Place::Across(0, WindowHeight), palette::Invisible);
        GameObject& window = windowRect->Object();
        window.AddComponent<WindowDrag>(engine::WeakRef<GuestHouseView>(house));
        engine::WeakRef<GuestUi> self(this);
        kit->Button(window, TurnNo, {253, WindowHeight - 52, 120, 40},
                    {.Fill = palette::Ground, .Ink = palette::Ink}, [self] {
                        if (GuestHouseView* h = self ? self->_house.Get() : nullptr)
                            h->Turn(GuestHouseView::TurnStepDeg);
                    });
        panel = kit->Block(content, "Panel", Place::Across(WindowHeight, 100), kit->Colors().Ground);
        body = &panel->Object();
        // The house in the middle of the window, framed to fit it.
        const engine::UiRect at = windowRect->CanvasRect();
        const engine::UiRect all = _sheet.Root->GetComponent<engine::RectTransform>()->CanvasRect();
        if (!at.Empty() && !all.Empty())
            house->FitInto((at.Min.y - all.Min.y) / all.Size().y, (at.Max.y - all.Min.y) / all.Size().y);
    }
    kit->Text(*body, _visit->Name, {16, y, 357, 28}, {.Size = 20, .Bold = true, .Color = palette::Ink});
    y += 34;
    std::string until = _visit->ExpiresAt.substr(0, 16);
    if (until.size() > 10 && until[10] == 'T') until[10] = ' ';
    kit->Text(*body, "Besøket gjelder til " + until, {16, y, 357, 20}, {.Size = 13, .Color = palette::Dim});
    y += 30;
    if (_fetching || (house && !house->Ready() && !_modelNote)) {
        kit->Text(*body, FetchingModelNo, {16, y, 357, 20}, {.Size = 13, .Color = palette::Dim}, "ModelNote");
        y += 30;
    } else if (_modelNote) {
        kit->Text(*body, *_modelNote, {16, y, 357, 40}, {.Size = 13, .Color = palette::Timber}, "ModelNote");
        y += 50;
    }
    y += 6;
    kit->Eyebrow(*body, "Tilvalg", y);
    y += 30;
    if (_visit->Options.empty()) {
        kit->Text(*body, "Huset har ingen tilvalg å vise.", {18, y, 340, 22},
                  {.Size = 13, .Color = palette::Dim});
        y += 34;
    }
    for (const GuestVisitOutcome::Option& o : _visit->Options) {
        // Room for a name of two lines above the price.
        GameObject& card = kit->Card(*body, {16, y, 357, 72})->Object();
        kit->Text(card, o.Name, {14, 8, 330, 40}, {.Size = 15, .Bold = true, .Color = palette::Ink});
        kit->Text(card, o.PriceNo.value_or(NoPriceNo), {14, 48, 330, 18},
                  {.Size = 13, .Font = FontRole::Mono, .Color = o.PriceNo ? palette::Timber : palette::Dim});
        y += 80;
    }
    if (panel) {
        panel->SizeDelta.y = y + 40;
        _sheet.Content->SizeDelta.y = WindowHeight + y + 40;
    } else {
        _sheet.Content->SizeDelta.y = y + 40;
    }
}

}  // namespace tommerly::app
