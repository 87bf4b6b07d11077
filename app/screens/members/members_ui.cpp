#include "app/screens/members/members_ui.h"

#include <algorithm>
#include <vector>

#include "app/screens/kit/kit.h"
#include "app/work/identity.h"
#include "core/common/unicode.h"
#include "core/org/access.h"
#include "core/org/konto.h"
#include "core/org/org.h"
#include "core/org/project.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using core::Access;
using core::Can;
using core::KontoPtr;
using core::Org;
using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;

namespace {

// The first letter of a name in upper case, or "?" for an empty name.
std::string Initial(std::string_view navn) {
    if (navn.empty()) return "?";
    size_t i = 0;
    const char32_t first = core::Unicode::Next(navn, i);
    std::string out;
    core::Unicode::Append(out, core::Unicode::ToUpperSimple(first));
    return out;
}

// Staff first by rank (leaders before workers), then by name in Norwegian alphabet order.
void SortByRankAndName(std::vector<KontoPtr>& kontoer) {
    std::stable_sort(kontoer.begin(), kontoer.end(), [](const KontoPtr& a, const KontoPtr& b) {
        const int ra = Org::SortRank(a->Rolle, false), rb = Org::SortRank(b->Rolle, false);
        if (ra != rb) return ra < rb;
        return Org::NorskKey(a->Navn) < Org::NorskKey(b->Navn);
    });
}

}  // namespace

MembersUi::MembersUi(Identity* signedIn) : _identity(signedIn) {}

void MembersUi::Build(GameObject& canvas) {
    if (_sheet.Root) return;
    Kit& kit = Kit::Of(canvas);
    _kit = &kit;
    engine::WeakRef<MembersUi> self(this);
    _sheet = Sheet::Build(kit, canvas, "Folk", "", [self] {
        if (self) self->Close();
    });
    // A tap anywhere on the sheet that no button takes reaches the sheet itself: it cancels an ending that
    // waits for its second tap.
    _sheet.Root->AddComponent<engine::Button>()->OnClick.Add([self] {
        if (self) self->TappedElsewhere();
    });
    _sheet.Hide();
    _backKey = kit.Back().Register(BackSlot::Members, [self] { return self && self->TryBack(); });
}

void MembersUi::OnDestroy() {
    _backKey.Reset();
}

void MembersUi::ShowProject(std::shared_ptr<core::Project> project, std::function<void()> back) {
    Open(std::move(project), std::move(back));
}

void MembersUi::ShowFirm(std::function<void()> back) {
    Open(nullptr, std::move(back));
}

void MembersUi::Open(std::shared_ptr<core::Project> project, std::function<void()> back) {
    _project = std::move(project);
    _back = std::move(back);
    _note.reset();
    _pending.reset();
    Render();
    _sheet.Show();
}

bool MembersUi::TryBack() {
    if (!IsOpen()) return false;
    Close();
    return true;
}

void MembersUi::Close() {
    _sheet.Hide();
    // The action may open another screen that replaces this one's back action; run a copy.
    if (const std::function<void()> back = _back) back();
}

void MembersUi::Say(std::string note) {
    _note = std::move(note);
    Render();
}

void MembersUi::Render() {
    if (!_sheet.Content || !_kit) return;
    GameObject& content = _sheet.Rebuild();
    const core::DateTimeOffset now = GetPlatform().Clock.Now();
    float y = 16;
    y = _project ? RenderProject(content, y, now) : RenderFirm(content, y, now);
    if (_note) {
        _kit->Text(content, *_note, {16, y, 357, 44}, {.Size = 13, .Color = palette::Timber});
        y += 54;
    }
    _sheet.Content->SizeDelta.y = y + 40;
}

RectTransform* MembersUi::Person(GameObject& content, float& y, std::string_view navn, std::string_view rolle,
                                 bool bas) {
    Kit& kit = *_kit;
    RectTransform* card = kit.Card(content, {16, y, 357, 62});
    GameObject& c = card->Object();
    // Named after the person, so that a script reaches one row's button: "Demo Bas/Button Avslutt".
    if (!navn.empty()) c.SetName(std::string(navn));
    RectTransform* initial = kit.Block(c, "Initial", {12, 12, 38, 38}, palette::Panel2);
    kit.Text(initial->Object(), Initial(navn), Place::Fill(),
             {.Size = 16, .Bold = true, .Color = palette::Ink, .Align = TextAnchor::MiddleCenter});
    engine::Text* name = kit.Text(c, navn, {62, 11, 200, 22},
                                  {.Size = 16, .Bold = true, .Color = palette::Ink, .Wrap = false});
    if (bas) {
        // The badge follows the name with a small gap. The name is measured in its own face: an estimate
        // by its number of characters leaves the badge touching a name of wide letters ("Demo Bas") and far
        // from one of narrow letters. It never starts past 240, where a long name is left to run under it.
        const float measured = name->MeasureWidth(navn, 2);
        const float chars = float(core::Unicode::ToUtf16(navn).size());
        const float x =
            measured > 0 ? std::min(240.0f, 62 + measured + BadgeGap) : 70 + std::min(170.0f, 9.2f * chars);
        RectTransform* badge = kit.Block(c, "Bas", {x, 12, 38, 20}, palette::Timber);
        kit.Text(badge->Object(), "bas", Place::Fill(),
                 {.Size = 11, .Bold = true, .Color = palette::OnTimber, .Align = TextAnchor::MiddleCenter});
    }
    kit.Text(c, rolle, {62, 35, 200, 18}, {.Size = 12, .Color = palette::Dim});
    y += 70;
    return card;
}

float MembersUi::RenderProject(GameObject& content, float y, const core::DateTimeOffset& now) {
    Identity* app = _identity;
    const core::PrincipalPtr who = app ? app->Who() : nullptr;
    core::Project* project = _project.get();
    if (engine::Text* title = _sheet.Title.Get()) title->Content = project->NameNo.value_or("");
    const bool mayAppoint = Access::AllowsOn(who, Can::AssignBas, project, now);
    const bool mayStaff = Access::AllowsOn(who, Can::StaffProject, project, now);
    static const std::vector<KontoPtr> none;
    const std::vector<KontoPtr>& kontoer = app ? app->Dev().Kontoer : none;

    _kit->Eyebrow(content, "På prosjektet", y);
    y += 30;
    engine::WeakRef<MembersUi> self(this);
    for (const auto& [paa, konto] : Org::MemberList(project, kontoer, now)) {
        const std::string& navn = konto && !konto->Navn.empty() ? konto->Navn : paa->Navn;
        RectTransform* card = Person(content, y, navn, konto ? Org::RolleNo(konto->Rolle) : "", paa->ErBas);
        if (mayAppoint && konto && konto->Rolle == core::Role::Arbeider && !paa->ErBas) {
            _kit->Button(card->Object(), "Gjør til bas", {237, 14, 108, 34},
                         {.Fill = palette::Panel2, .Ink = palette::Ink}, [self, konto = konto] {
                             if (!self || !self->_project) return;
                             Identity* a = self->_identity;
                             self->Say(self->_project
                                           ->AppointBas(a ? a->Who() : nullptr, konto.get(),
                                                        self->GetPlatform().Clock.Now())
                                           .TextNo);
                         });
        }
    }

    _kit->Text(content, BasExplainNo, {16, y, 357, 36}, {.Size = 12, .Color = palette::Dim});
    y += 46;

    if (!mayStaff) return y;
    const std::vector<KontoPtr> candidates = Org::StaffCandidates(project, kontoer, now);
    if (candidates.empty()) return y;
    _kit->Eyebrow(content, "I firmaet, ikke på prosjektet", y);
    y += 30;
    for (const KontoPtr& k : candidates) {
        RectTransform* card = Person(content, y, k->Navn, Org::RolleNo(k->Rolle), false);
        _kit->Button(
            card->Object(), "Sett på", {261, 14, 84, 34}, {.Fill = palette::Timber, .Ink = palette::OnTimber},
            [self, k] {
                if (!self || !self->_project) return;
                Identity* a = self->_identity;
                self->Say(self->_project
                              ->AddMember(a ? a->Who() : nullptr, k.get(), self->GetPlatform().Clock.Now())
                              .TextNo);
            });
    }
    return y;
}

float MembersUi::RenderFirm(GameObject& content, float y, const core::DateTimeOffset& now) {
    Identity* app = _identity;
    const core::PrincipalPtr who = app ? app->Who() : nullptr;
    if (engine::Text* title = _sheet.Title.Get()) title->Content = "Underkontoer";
    const core::Firma* firma = app ? app->Dev().FirmaFor(who) : nullptr;
    _kit->Text(content,
               firma ? firma->NavnNo +
                           " er hovedkontoen. Den betaler, og gir innlogging til prosjektledere og "
                           "arbeidere."
                     : "",
               {16, y, 357, 40}, {.Size = 13, .Color = palette::Dim});
    y += 50;

    // The firm's people: only an employee principal has a firm, so a customer or a guest sees nobody.
    std::vector<KontoPtr> subs;
    if (app && who && who->BusinessId()) {
        for (const KontoPtr& k : app->Dev().Kontoer)
            if (k && k->FirmaId == who->BusinessId() && !k->ErHovedkonto() && k->ActiveAt(now))
                subs.push_back(k);
    }
    SortByRankAndName(subs);
    _kit->Eyebrow(content, "Underkontoer (" + std::to_string(subs.size()) + ")", y);
    y += 30;
    engine::WeakRef<MembersUi> self(this);
    for (const KontoPtr& k : subs) {
        RectTransform* card = Person(content, y, k->Navn, Org::RolleNo(k->Rolle), false);
        if (!Access::MayRemove(who, k.get(), now)) continue;
        const bool pending = _pending == k->Id;
        _kit->Button(card->Object(), pending ? "Trykk igjen" : "Avslutt", {245, 14, 100, 34},
                     pending ? ButtonStyle{.Fill = palette::Timber, .Ink = palette::OnTimber}
                             : ButtonStyle{.Fill = palette::Panel2, .Ink = palette::Ink},
                     [self, k] {
                         if (self) self->EndTapped(k);
                     });
    }

    for (const core::Role role : {core::Role::Prosjektleder, core::Role::Arbeider}) {
        if (!Access::MayInvite(who, role, now)) continue;
        _kit->Button(content, "Inviter " + Org::RolleNo(role), {16, y, 357, 48},
                     {.Fill = palette::Panel2, .Ink = palette::Ink}, [self] {
                         if (!self) return;
                         self->_pending.reset();
                         self->Say(InviteNoteNo);
                     });
        y += 58;
    }
    return y;
}

void MembersUi::EndTapped(const KontoPtr& konto) {
    if (_pending != konto->Id) {
        // The first tap, or a tap on another row than the one waiting: this row now waits.
        _pending = konto->Id;
        Say("Trykk igjen for å avslutte " + konto->Navn + ". Alt " + konto->Navn + " har registrert står.");
        return;
    }
    // The second tap on the same row: the account ends now. What it recorded stays, and so do its
    // memberships; its rights end with it, since every rule asks whether the principal's account is active.
    _pending.reset();
    Identity* app = _identity;
    const core::DateTimeOffset now = GetPlatform().Clock.Now();
    // The rights are asked again: the signed-in principal may have changed since the first tap.
    if (!app || !Access::MayRemove(app->Who(), konto.get(), now)) {
        _note.reset();
        Render();
        return;
    }
    konto->Til = now;
    Say(konto->Navn + " er avsluttet. Registreringene står.");
}

void MembersUi::TappedElsewhere() {
    if (!_pending) return;
    _pending.reset();
    // The note asked for the second tap; it no longer holds.
    _note.reset();
    Render();
}

}  // namespace tommerly::app
