#include "app/screens/guest/guest_ui.h"

#include "app/account/account_service.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;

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
        self->Render();
    });
}

void GuestUi::OnDestroy() {
    _backKey.Reset();
    _redeemed.Reset();
}

void GuestUi::Open(const std::string& code) {
    _waiting = true;
    _visit.reset();
    Render();
    _sheet.Show();
    _service.Redeem(code);
}

bool GuestUi::TryBack() {
    if (!IsOpen()) return false;
    _sheet.Hide();
    return true;
}

void GuestUi::Render() {
    Kit* kit = _kit.Get();
    if (!_sheet.Content || !kit) return;
    GameObject& content = _sheet.Rebuild();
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
    kit->Text(content, _visit->Name, {16, y, 357, 28}, {.Size = 20, .Bold = true, .Color = palette::Ink});
    y += 34;
    std::string until = _visit->ExpiresAt.substr(0, 16);
    if (until.size() > 10 && until[10] == 'T') until[10] = ' ';
    kit->Text(content, "Besøket gjelder til " + until, {16, y, 357, 20}, {.Size = 13, .Color = palette::Dim});
    y += 36;
    kit->Eyebrow(content, "Tilvalg", y);
    y += 30;
    if (_visit->Options.empty()) {
        kit->Text(content, "Huset har ingen tilvalg å vise.", {18, y, 340, 22},
                  {.Size = 13, .Color = palette::Dim});
        y += 34;
    }
    for (const GuestVisitOutcome::Option& o : _visit->Options) {
        GameObject& card = kit->Card(content, {16, y, 357, 56})->Object();
        kit->Text(card, o.Name, {14, 8, 330, 22}, {.Size = 15, .Bold = true, .Color = palette::Ink});
        kit->Text(card, o.PriceNo.value_or(NoPriceNo), {14, 30, 330, 18},
                  {.Size = 13, .Font = FontRole::Mono, .Color = o.PriceNo ? palette::Timber : palette::Dim});
        y += 64;
    }
    _sheet.Content->SizeDelta.y = y + 40;
}

}  // namespace tommerly::app
