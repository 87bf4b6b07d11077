#include "app/screens/sales/sales_ui.h"

#include <vector>

#include "app/account/account_service.h"
#include "app/screens/kit/kit.h"
#include "app/work/identity.h"
#include "app/work/workspace.h"
#include "core/org/guest_invite.h"
#include "core/org/showcase.h"
#include "core/pricing/price_list.h"
#include "core/pricing/quote_line.h"
#include "core/pricing/sales_view.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;

SalesUi::SalesUi(Identity* signedIn, const Workspace* work, AccountService* service)
    : _identity(signedIn), _work(work), _service(service) {}

std::string SalesUi::LinkNo(const std::string& house, const std::string& expiresAt, const std::string& link) {
    // "2027-01-10T14:00:00.0000000+00:00" as "2027-01-10 14:00".
    std::string until = expiresAt.substr(0, 16);
    if (until.size() > 10 && until[10] == 'T') until[10] = ' ';
    return "Lenken til " + house + " kan åpnes én gang, til " + until + ":\n" + link;
}

std::string SalesUi::Kr(const core::Decimal& v) {
    return core::QuoteLine::Kr(v);
}

void SalesUi::Build(GameObject& canvas) {
    if (_sheet.Root) return;
    Kit& kit = Kit::Of(canvas);
    _kit = &kit;
    engine::WeakRef<SalesUi> self(this);
    _sheet = Sheet::Build(kit, canvas, "Salg", "Salg", [self] {
        if (self) self->Close();
    });
    _sheet.Hide();
    _backKey = kit.Back().Register(BackSlot::Sales, [self] { return self && self->TryBack(); });
    if (_service)
        _linked = _service->GuestLinkEnded.Subscribe([self](const GuestLinkOutcome& out) {
            if (!self || out.HouseId != self->_asked) return;
            std::string house = out.HouseId;
            if (self->_identity)
                for (const auto& h : self->_identity->Dev().Houses)
                    if (h->Id == out.HouseId) house = h->NavnNo;
            self->_note = out.Link ? LinkNo(house, out.ExpiresAt, *out.Link) : *out.RefusalNo;
            if (self->IsOpen()) self->Render();
        });
}

void SalesUi::OnDestroy() {
    _backKey.Reset();
    _linked.Reset();
}

void SalesUi::Show(std::function<void()> back) {
    _back = std::move(back);
    _note.reset();
    Render();
    _sheet.Show();
}

bool SalesUi::TryBack() {
    if (!IsOpen()) return false;
    Close();
    return true;
}

void SalesUi::Close() {
    _sheet.Hide();
    if (const std::function<void()> back = _back) back();
}

void SalesUi::Render() {
    Kit* kit = _kit.Get();
    if (!_sheet.Content || !kit) return;
    GameObject& content = _sheet.Rebuild();
    RectTransform& size = *_sheet.Content;

    Identity* app = _identity;
    std::vector<const core::Showcase*> houses;
    std::vector<const core::GuestInvite*> invites;
    if (app) {
        for (const auto& h : app->Dev().Houses)
            houses.push_back(h.get());
        for (const core::GuestInvite& i : app->Dev().Invitations)
            invites.push_back(&i);
    }
    const core::PriceList* prices = _work ? _work->Prices() : nullptr;
    const std::optional<core::SalesView> view =
        core::SalesView::For(app ? app->Who() : nullptr, houses, prices, invites, GetPlatform().Clock.Now());

    if (!view) {
        kit->Text(content, RefusalNo, {16, 16, 357, 24}, {.Size = 15, .Color = palette::Dim});
        size.SizeDelta.y = 76;
        return;
    }

    kit->Text(content, IntroNo, {16, 16, 357, 40}, {.Size = 13, .Color = palette::Dim});
    float y = 64;

    kit->Eyebrow(content, "Visningshus", y);
    y += 30;
    if (view->Houses.empty()) {
        kit->Text(content, "Firmaet har ingen visningshus ennå.", {18, y, 340, 22},
                  {.Size = 13, .Color = palette::Dim});
        y += 34;
    }
    for (const core::SalesHouse& h : view->Houses) {
        GameObject& card = kit->Card(content, {16, y, 357, 104})->Object();
        kit->Text(card, h.NavnNo, {14, 14, 330, 22}, {.Size = 17, .Bold = true, .Color = palette::Ink});
        kit->Text(card, h.AdresseNo, {14, 38, 330, 20}, {.Size = 13, .Color = palette::Dim});
        if (h.FraIncMva) {
            kit->Text(card, "Fra " + Kr(*h.FraIncMva) + " inkl. mva", {14, 62, 330, 20},
                      {.Size = 15, .Font = FontRole::Mono, .Bold = true, .Color = palette::Timber});
        } else {
            kit->Text(card, "Grunnpris er ikke satt i prislisten", {14, 62, 330, 20},
                      {.Size = 14, .Font = FontRole::Mono, .Bold = true, .Color = palette::Dim});
        }
        kit->Text(card, std::to_string(h.Tilvalg) + " tilvalg å velge mellom", {14, 84, 330, 16},
                  {.Size = 12, .Color = palette::Dim});
        y += 114;
    }

    if (view->PriceListNo) {
        kit->Text(content, *view->PriceListNo, {16, y, 357, 18},
                  {.Size = 11, .Font = FontRole::Mono, .Color = palette::Dim});
        y += 30;
    }

    if (view->MayShareLink) {
        engine::WeakRef<SalesUi> self(this);
        const std::string first = view->Houses.empty() ? std::string() : view->Houses.front().Id;
        kit->Button(content, "Del AR-lenke", {16, y, 357, 52},
                    {.Fill = palette::Timber, .Ink = palette::OnTimber}, [self, first] {
                        if (!self) return;
                        // The service issues the invite, under the signed-in person's right.
                        if (self->_service && self->_service->SignedIn() && first.empty()) {
                            self->_note = NoHouseNo;
                        } else if (self->_service && self->_service->SignedIn()) {
                            self->_asked = first;
                            self->_note = AskingNo;
                            self->_service->ShareGuestLink(first);
                        } else {
                            self->_note = ShareNoteNo;
                        }
                        self->Render();
                    });
        y += 62;
        if (_note) {
            kit->Text(content, *_note, {16, y, 357, 64}, {.Size = 13, .Color = palette::Timber}, "Note");
            y += 74;
        }
    }

    kit->Eyebrow(content, "AR-lenker", y);
    y += 30;
    if (view->Links.empty()) {
        kit->Text(content, "Ingen lenker er delt ennå.", {18, y, 340, 22},
                  {.Size = 13, .Color = palette::Dim});
        y += 34;
    }
    for (const core::SalesLink& link : view->Links) {
        GameObject& card = kit->Card(content, {16, y, 357, 56})->Object();
        kit->Text(card, link.HouseNo, {14, 10, 220, 22}, {.Size = 15, .Bold = true, .Color = palette::Ink});
        kit->Text(card, link.StateNo, {14, 32, 300, 18},
                  {.Size = 12, .Color = link.Active ? palette::Timber : palette::Dim});
        y += 64;
    }

    size.SizeDelta.y = y + 40;
}

}  // namespace tommerly::app
