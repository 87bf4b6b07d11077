#include "app/screens/sales/sales_ui.h"

#include <map>
#include <vector>

#include "app/account/account_service.h"
#include "app/screens/kit/kit.h"
#include "app/work/identity.h"
#include "app/work/workspace.h"
#include "core/common/date_format.h"
#include "core/org/guest_invite.h"
#include "core/org/showcase.h"
#include "core/pricing/price_list.h"
#include "core/pricing/quote_line.h"
#include "core/pricing/sales_view.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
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
    if (_service) {
        _linked = _service->GuestLinkEnded.Subscribe([self](const GuestLinkOutcome& out) {
            if (!self || out.HouseId != self->_asked) return;
            std::string house = out.HouseId;
            if (self->_service->SignedIn()) {
                for (const ServiceHouse& h : self->_service->Houses())
                    if (h.Id == out.HouseId) house = h.Name;
            } else if (self->_identity) {
                for (const auto& h : self->_identity->Dev().Houses)
                    if (h->Id == out.HouseId) house = h->NavnNo;
            }
            self->_note = out.Link ? LinkNo(house, out.ExpiresAt, *out.Link) : *out.RefusalNo;
            const auto expires = core::DateFormat::ParseRoundTrip(out.ExpiresAt);
            if (out.Link && expires && self->_service->Account()) {
                const core::DateTimeOffset now = self->GetPlatform().Clock.Now();
                self->_issued.push_back(core::GuestInvite::Issue(out.Code, self->_service->Account()->FirmId,
                                                                 out.HouseId, now, *expires - now));
            }
            if (self->IsOpen()) self->Render();
        });
        _housesChanged = _service->HousesChanged.Subscribe([self] {
            if (!self) return;
            if (self->_shareWhenListed) {
                self->_shareWhenListed = false;
                self->Share();
            }
            if (self->IsOpen()) self->Render();
        });
    }
}

std::string SalesUi::HouseToShare() const {
    if (!_service) return {};
    const auto& houses = _service->Houses();
    for (const ServiceHouse& h : houses)
        if (h.Id == _chosen) return h.Id;
    return houses.empty() ? std::string() : houses.front().Id;
}

void SalesUi::Share() {
    // The service issues the invite, under the signed-in person's right.
    if (!_service || !_service->SignedIn()) {
        _note = ShareNoteNo;
        return;
    }
    const std::string house = HouseToShare();
    if (house.empty() && _service->RefreshingHouses()) {
        _shareWhenListed = true;
        _note = AskingNo;
    } else if (house.empty()) {
        _note = NoHouseNo;
    } else {
        _asked = house;
        _note = AskingNo;
        _service->ShareGuestLink(house);
    }
}

void SalesUi::OnDestroy() {
    _backKey.Reset();
    _linked.Reset();
    _housesChanged.Reset();
}

void SalesUi::Show(std::function<void()> back) {
    _back = std::move(back);
    _note.reset();
    _shareWhenListed = false;
    if (_service && _service->SignedIn()) _service->RefreshHouses();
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
    // The action may call Show again, which overwrites _back while it runs; the copy keeps the
    // running function alive.
    if (const std::function<void()> back = _back) back();
}

void SalesUi::Render() {
    Kit* kit = _kit.Get();
    if (!_sheet.Content || !kit) return;
    GameObject& content = _sheet.Rebuild();
    RectTransform& size = *_sheet.Content;

    Identity* app = _identity;
    // Signed in at a service, the firm's houses are the service's; the demo's only without one.
    const bool fromService = _service && _service->SignedIn();
    std::vector<core::Showcase> listed;
    std::map<std::string, const ServiceHouse*, std::less<>> served;
    std::vector<const core::Showcase*> houses;
    std::vector<const core::GuestInvite*> invites;
    if (fromService) {
        for (const ServiceHouse& h : _service->Houses()) {
            core::Showcase s;
            s.Id = h.Id;
            s.FirmaId = _service->Account()->FirmId;
            s.NavnNo = h.Name;
            s.AdresseNo = h.Address;
            listed.push_back(std::move(s));
            served.emplace(h.Id, &h);
        }
        for (const core::Showcase& s : listed)
            houses.push_back(&s);
        for (const core::GuestInvite& i : _issued)
            invites.push_back(&i);
    } else if (app) {
        for (const auto& h : app->Dev().Houses)
            houses.push_back(h.get());
        for (const core::GuestInvite& i : app->Dev().Invitations)
            invites.push_back(&i);
    }
    // The workspace's price list is the open project's, not a service house's: a service's house shows
    // no from-price it would not be sold at.
    const core::PriceList* prices = _work && !fromService ? _work->Prices() : nullptr;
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
    if (fromService && _service->HousesOffline()) {
        kit->Text(content, OfflineNo, {16, y, 357, 40}, {.Size = 13, .Color = palette::Timber}, "Offline");
        y += 50;
    }
    if (view->Houses.empty()) {
        kit->Text(content, "Firmaet har ingen visningshus ennå.", {18, y, 340, 22},
                  {.Size = 13, .Color = palette::Dim});
        y += 34;
    }
    std::string chosen = view->Houses.empty() ? std::string() : view->Houses.front().Id;
    for (const core::SalesHouse& h : view->Houses)
        if (h.Id == _chosen) chosen = h.Id;
    for (const core::SalesHouse& h : view->Houses) {
        if (fromService) {
            // A tap chooses the house the link is for.
            const bool isChosen = h.Id == chosen;
            RectTransform* frame = kit->Framed(content, "Card " + h.Id, {16, y, 357, 100},
                                               isChosen ? palette::Timber : palette::Line, palette::Panel, 1);
            GameObject& card = frame->Object();
            engine::WeakRef<SalesUi> self(this);
            card.AddComponent<engine::Button>()->OnClick.Add([self, id = h.Id] {
                if (!self) return;
                self->_chosen = id;
                self->_note.reset();
                self->Render();
            });
            kit->Text(card, h.NavnNo, {14, 14, 260, 22}, {.Size = 17, .Bold = true, .Color = palette::Ink});
            if (isChosen)
                kit->Text(card, ChosenNo, {270, 14, 74, 20},
                          {.Size = 12,
                           .Bold = true,
                           .Color = palette::Timber,
                           .Align = engine::TextAnchor::UpperRight});
            kit->Text(card, h.AdresseNo, {14, 38, 330, 20}, {.Size = 13, .Color = palette::Dim});
            const auto it = served.find(h.Id);
            const bool hasModel = it != served.end() && it->second->Version;
            kit->Text(card, hasModel ? ModelNo : NoModelNo, {14, 60, 330, 36},
                      {.Size = 12, .Color = hasModel ? palette::Dim : palette::Timber});
            y += 110;
            continue;
        }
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
        kit->Button(content, "Del AR-lenke", {16, y, 357, 52},
                    {.Fill = palette::Timber, .Ink = palette::OnTimber}, [self] {
                        if (!self) return;
                        self->Share();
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
