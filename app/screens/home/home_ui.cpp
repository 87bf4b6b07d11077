#include "app/screens/home/home_ui.h"

#include "app/account/account_service.h"
#include "app/model/element_bundle.h"
#include "app/screens/home/home_art.h"
#include "app/screens/home/home_card_look.h"
#include "app/screens/home/home_list_layout.h"
#include "app/screens/kit/kit.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "core/home/home_input.h"
#include "core/org/access.h"
#include "engine/platform/platform.h"
#include "engine/render/scene_cover.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_stack.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;

namespace {

// How much of the page a piece takes, from its top to the next piece's top.
template <class T>
T* Takes(T* piece, float advance) {
    // The advance is separate from the piece's own height: the mark is 88 high but is given 100,
    // which leaves 12 of air.
    piece->Object().template AddComponent<engine::LayoutElement>()->Advance = advance;
    return piece;
}

}  // namespace

HomeUi::HomeUi(const Deps& deps)
    : _identity(deps.SignedIn), _work(deps.Work), _service(deps.Service), _loader(deps.Loader) {}

// Dereferences the root, so it may only be called once Build has run.
Kit& HomeUi::Look() const {
    return Kit::Of(*_root.Get());
}

// False before Build as well as while hidden, so the subscribers can ask at any time.
bool HomeUi::IsOpen() const {
    GameObject* root = _root.Get();
    return root && root->ActiveSelf();
}

// `step` is the height of the text's box. Where a line needs more room than that, the caller wraps
// the result in Takes.
engine::Text* HomeUi::Centred(GameObject& parent, const std::string& s, float size, glm::vec4 colour,
                              float step, bool bold, FontRole font) {
    engine::Text* t = Look().Text(
        parent, s, {20, 0, 350, step},
        {.Size = size, .Font = font, .Bold = bold, .Color = colour, .Align = TextAnchor::UpperCenter});
    return t;
}

void HomeUi::Build(GameObject& canvas) {
    if (_root) return;
    Kit& kit = Kit::Of(canvas);
    // The page over the whole screen.
    GameObject& root = kit.Block(canvas, "Home", Place::Fill(), palette::Ground)->Object();
    _root = &root;
    // Opaque over the whole screen: while it shows, no 3D is drawn under it.
    root.AddComponent<engine::SceneCover>();

    // The scroll area, and the content that lays the page top-down from y = 54.
    RectTransform* scroll = kit.Block(root, "Scroll", Place::Fill(), palette::Clear);
    scroll->Object().AddComponent<engine::RectMask>();
    RectTransform* content = kit.Area(scroll->Object(), "Content", Place::Across(0, 1200));
    auto* stack = content->Object().AddComponent<engine::VerticalStack>();
    stack->Padding = 54;
    stack->BottomMargin = 24;
    _content = content;
    Kit::VerticalScroll(scroll->Object(), content, scroll);

    // The role chip stays put while the page scrolls.
    RectTransform* chip =
        kit.Framed(root, "RoleChip", {238, 14, 136, 30}, palette::Timber, palette::Ground, 1.5f);
    _roleLabel = kit.Text(
        chip->Object(), "", Place::Fill(),
        {.Size = 11, .Font = FontRole::Mono, .Color = palette::Timber, .Align = TextAnchor::MiddleCenter});
    chip->Object().AddComponent<engine::Button>()->OnClick.Add([this] {
        _refusal.reset();
        _query.clear();
        if (_identity) _identity->NextPersona();
    });

    // A new principal, or the end of loading, change what the page holds.
    if (_identity)
        _subscriptions.push_back(_identity->WhoChanged.Subscribe([this](const core::PrincipalPtr&) {
            ShowRole();
            if (IsOpen()) Render();
        }));
    if (_loader)
        _subscriptions.push_back(_loader->Ready.Subscribe([this] {
            if (IsOpen()) Render();
        }));
    // A sign-in and a fresh (or kept) list of projects change it too.
    if (_service) {
        _subscriptions.push_back(_service->ProjectsChanged.Subscribe([this] {
            if (IsOpen()) Render();
        }));
        _subscriptions.push_back(_service->HousesChanged.Subscribe([this] {
            if (IsOpen()) Render();
        }));
        _subscriptions.push_back(
            _service->SignInEnded.Subscribe([this](const std::optional<std::string>& refused) {
                if (refused || !_identity || !_service->Org().Konto()) return;
                _identity->SignInAccount(_service->Org().Konto());
            }));
    }
    ShowRole();
    Render();
    root.GetTransform().SetAsLastSibling();
}

void HomeUi::ShowRole() {
    Identity* app = _identity;
    engine::Text* label = _roleLabel.Get();
    if (!label || !app || !app->Who()) return;
    label->Content = app->ChipLabel();
}

// Renders each time, because changes that came while the page was hidden were not drawn.
void HomeUi::Show() {
    GameObject* root = _root.Get();
    if (!root) return;
    root->SetActive(true);
    root->GetTransform().SetAsLastSibling();
    Render();
}

// Only hides: unlike Open it raises no event and keeps the refusal.
void HomeUi::Hide() {
    if (GameObject* root = _root.Get()) root->SetActive(false);
}

void HomeUi::OnDestroy() {
    // Dropping the subscriptions keeps the app's events from calling into a page that is gone.
    _subscriptions.clear();
}

std::string HomeUi::HintNo() const {
    Identity* app = _identity;
    return app && app->Who() && core::Access::IsStaff(app->Who()->Role()) ? StaffHintNo : HouseHintNo;
}

std::string HomeUi::UnsentAtSignOutNo(int unsent) {
    const std::string what = unsent == 1 ? "1 kontroll er" : std::to_string(unsent) + " kontroller er";
    return what + " ikke sendt ennå. De blir liggende på enheten og sendes når du logger inn igjen.";
}

void HomeUi::AskSignOut() {
    const int unsent = _work ? _work->Unsent() : 0;
    engine::WeakRef<HomeUi> self(this);
    auto signOut = [self] {
        if (self) self->SignOutRequested.Raise();
    };
    if (unsent == 0) return signOut();
    Offer({UnsentAtSignOutNo(unsent), SignOutAnywayNo, signOut, StaySignedInNo, nullptr});
}

void HomeUi::Offer(Choice choice) {
    _choice = std::move(choice);
    if (IsOpen()) Render();
}

// Passing nothing takes an earlier refusal away and brings the hint back. The page scrolls only
// when there is a refusal to read.
void HomeUi::Say(std::optional<std::string> refusal) {
    _refusal = std::move(refusal);
    ShowFoot();
    if (_refusal) ScrollToFoot();
}

void HomeUi::ShowFoot() {
    engine::Text* foot = _foot.Get();
    if (!foot) return;
    foot->Content = _refusal ? *_refusal : HintNo();
    foot->Color = _refusal ? palette::Timber : palette::Dim;
}

void HomeUi::ScrollToFoot() {
    // The foot line sits under every card: a refusal said there must not stay below the screen's edge.
    engine::Text* foot = _foot.Get();
    RectTransform* content = _content.Get();
    if (!foot || !content) return;
    // The list may just have changed, so the stack is laid out first; otherwise the rectangle read
    // next could be out of date.
    if (auto* stack = content->Object().GetComponent<engine::VerticalStack>()) stack->Layout();
    const engine::UiRect r = foot->Rect()->CanvasRect();
    constexpr float Margin = 24;
    // Nothing moves if the foot's lower edge is already at least 24 above the canvas's bottom.
    if (r.Min.y >= Margin) return;
    // With the lower edge at −30 the content rises by 54, which brings it to 24. The velocity is
    // zeroed next, so that a scroll still gliding does not carry the line away again.
    content->AnchoredPosition.y += Margin - r.Min.y;
    if (auto* scroll = _root->GetComponentInChildren<engine::ScrollRect>()) scroll->Velocity = glm::vec2(0);
}

core::HomeModel HomeUi::Decide() const {
    Identity* app = _identity;
    if (!app) {
        core::HomeModel welcome;
        welcome.GreetingNo = "Velkommen.";
        return welcome;
    }
    core::HomeInput x;
    if (_service && app->OnServiceAccount()) {
        // The person's own firm and projects, as the service last listed them.
        const ServiceOrg& org = _service->Org();
        x.Who = app->Who();
        x.Firma = org.Firma() ? &*org.Firma() : nullptr;
        if (org.Konto()) x.Kontoer.push_back(org.Konto().get());
        for (const auto& p : org.Projects())
            x.Projects.push_back(p.get());
        // The firm's show houses as the service last listed them to this seller (kept on the device).
        std::vector<core::Showcase> houses;
        if (org.Firma())
            for (const ServiceHouse& h : _service->Houses()) {
                core::Showcase s;
                s.Id = h.Id;
                s.FirmaId = org.Firma()->Id;
                s.NavnNo = h.Name;
                s.AdresseNo = h.Address;
                houses.push_back(std::move(s));
            }
        for (const core::Showcase& s : houses)
            x.Showcases.push_back(&s);
        AccountService* service = _service;
        x.HasModel = [service](const core::Project& p) {
            const ServiceProject* s = service->Project(p.Id);
            return (s && s->Published) || service->Cache().Current(p.Id).has_value();
        };
        x.ArrivalNo = [](const core::Project&) { return std::optional<std::string>(); };
        x.Unsent = _work ? _work->Unsent() : 0;
        x.Now = GetPlatform().Clock.Now();
        return core::HomeModel::For(&x);
    }
    const DevAccounts& dev = app->Dev();
    x.Who = app->Who();
    x.Firma = dev.FirmaFor(x.Who);
    for (const auto& k : dev.Kontoer)
        x.Kontoer.push_back(k.get());
    for (const auto& p : dev.Projects)
        x.Projects.push_back(p.get());
    for (const auto& s : dev.Houses)
        x.Showcases.push_back(s.get());
    for (const auto& i : dev.Invitations)
        x.Invitations.push_back(&i);
    x.HasModel = [](const core::Project& p) { return DevAccounts::HasModel(&p); };
    x.HouseHasModel = [](const core::Showcase& s) { return DevAccounts::HasModel(&s); };
    // Arrival summaries only once the element list is read.
    const ElementBundle* bundle = _loader ? _loader->Bundle() : nullptr;
    const core::ElementIndex* index = bundle ? bundle->Index() : nullptr;
    x.ArrivalNo = [index](const core::Project& p) -> std::optional<std::string> {
        if (!index || !DevAccounts::HasModel(&p)) return std::nullopt;
        return p.ArrivalSummaryNo(*index);
    };
    x.Unsent = _work ? _work->Unsent() : 0;
    x.Now = GetPlatform().Clock.Now();
    return core::HomeModel::For(&x);
}

void HomeUi::Render() {
    RectTransform* contentRect = _content.Get();
    if (!contentRect) return;
    Kit& kit = Look();
    GameObject& content = contentRect->Object();
    Kit::Clear(content);
    _model = Decide();
    // The mark and the wordmark.
    Takes(HomeArt::Mark(kit, content, 151, 0), 100);
    Centred(content, "TOMMER", 31, palette::Ink, 36, true);
    Centred(content, "LY", 31, palette::Timber, 40, true);
    // The rule with "AR".
    Takes(HomeArt::Rule(kit, content, 0), 20);
    // The handwritten line, with a little air under it.
    Takes(Centred(content, "VU Zorid", 23, palette::Dim, 34, false, FontRole::Hand), 40);
    // Greeting and lead.
    Centred(content, _model.GreetingNo, 15, palette::Ink, 22, true);
    if (!_model.LeadNo.empty())
        Centred(content, _model.LeadNo, 15, palette::Dim,
                static_cast<float>(HomeListLayout::Lines(_model.LeadNo, 40)) * 22 + 8, false);
    // The service: a way to sign in, or word that the list shown is the one kept on the device.
    if (_service && !_service->SignedIn()) {
        engine::WeakRef<HomeUi> self(this);
        Takes(kit.Button(content, SignInNo, {16, 0, 357, 48},
                         {.Fill = palette::Timber, .Ink = palette::OnTimber},
                         [self] {
                             if (self) self->SignInRequested.Raise();
                         })
                  .Rect,
              60);
    } else if (_service && _identity && _identity->OnServiceAccount()) {
        if (_service->Offline())
            Takes(kit.Text(content, OfflineNo, {16, 0, 357, 40}, {.Size = 13, .Color = palette::Timber},
                           "Offline"),
                  48);
        engine::WeakRef<HomeUi> self(this);
        Takes(
            kit.Button(content, SignOutNo, {253, 0, 120, 36}, {.Fill = palette::Panel2, .Ink = palette::Ink},
                       [self] {
                           if (self) self->AskSignOut();
                       })
                .Rect,
            44);
    }
    // A choice waiting for the person (a newer model version of the project they tapped).
    if (_choice) {
        RectTransform* box = Takes(kit.Card(content, {16, 0, 357, 132}), 144);
        box->Object().SetName("Choice");
        kit.Text(box->Object(), _choice->TextNo, {14, 12, 330, 44}, {.Size = 14, .Color = palette::Ink});
        engine::WeakRef<HomeUi> self(this);
        auto take = [self](bool yes) {
            if (!self || !self->_choice) return;
            const std::function<void()> run = yes ? self->_choice->Yes : self->_choice->No;
            self->_choice.reset();
            self->Render();
            if (run) run();
        };
        kit.Button(box->Object(), _choice->YesNo, {14, 64, 160, 52},
                   {.Fill = palette::Timber, .Ink = palette::OnTimber}, [take] { take(true); });
        kit.Button(box->Object(), _choice->NoNo, {184, 64, 160, 52},
                   {.Fill = palette::Panel2, .Ink = palette::Ink}, [take] { take(false); });
    }
    // How long a guest's visit lasts.
    if (_model.SessionNo && !_model.SessionNo->empty()) {
        RectTransform* box = Takes(
            kit.Framed(content, "Session", {16, 0, 357, 38}, palette::Timber, palette::Ground, 1.5f), 48);
        kit.Text(box->Object(), *_model.SessionNo, Place::Fill(),
                 {.Size = 13,
                  .Font = FontRole::Mono,
                  .Bold = true,
                  .Color = palette::Timber,
                  .Align = TextAnchor::MiddleCenter});
    }
    // The frame drawing.
    Takes(HomeArt::Frame(kit, content, 16, 0), 136 + 12);
    // The search; typing redraws only the list, so the field keeps its focus.
    if (_model.ShowSearch) {
        RectTransform* box =
            Takes(kit.Framed(content, "Search", {16, 0, 357, 52}, palette::Line, palette::Panel, 1), 62);
        GameObject& bg = *box->Object().FindChild("bg");
        engine::Text* placeholder =
            kit.Text(bg, "Søk etter prosjekt", {16, 0, 325, 52},
                     {.Size = 16, .Color = palette::Dim, .Align = TextAnchor::MiddleLeft, .Wrap = false});
        placeholder->Object().SetName("Placeholder");
        engine::Text* typed =
            kit.Text(bg, "", {16, 0, 325, 52},
                     {.Size = 16, .Color = palette::Ink, .Align = TextAnchor::MiddleLeft, .Wrap = false});
        auto* field = bg.AddComponent<engine::InputField>();
        field->TextComponent = typed;
        field->Placeholder = placeholder;
        field->SetTextWithoutNotify(_query);
        field->OnValueChanged.Add([this](const std::string& s) {
            _query = s;
            RenderList();
        });
    }
    // The list.
    _list = &kit.Area(content, "List", {0, 0, 390, 10})->Object();
    RenderList();
}

// Filters the list directly. The search field itself takes up the query at the next Render.
void HomeUi::SetQuery(std::string query) {
    _query = std::move(query);
    RenderList();
}

void HomeUi::RenderList() {
    GameObject* list = _list.Get();
    RectTransform* contentRect = _content.Get();
    if (!list || !contentRect) return;
    Kit& kit = Look();
    Kit::Clear(*list);
    const HomeListLayout layout = HomeListLayout::For(_model, _query);
    for (const HomeListLayout::Item& item : layout.Items) {
        using Kind = HomeListLayout::Kind;
        switch (item.What) {
            case Kind::Heading:
                kit.Text(*list, item.Text, {16, item.Y, 357, 24},
                         {.Size = 11,
                          .Bold = true,
                          .Color = palette::Dim,
                          .Align = TextAnchor::LowerLeft,
                          .Wrap = false});
                break;
            case Kind::Empty:
                kit.Text(*list, item.Text, {18, item.Y, 340, 40}, {.Size = 13, .Color = palette::Dim});
                break;
            case Kind::Card:
                DrawCard(*list, *item.Card, item.Y);
                break;
            case Kind::NoMatch:
                kit.Text(*list, item.Text, {18, item.Y, 340, 24}, {.Size = 14, .Color = palette::Dim});
                break;
            case Kind::Footer:
                kit.Text(*list, item.Text, {16, item.Y, 357, 22},
                         {.Size = 13, .Font = FontRole::Mono, .Bold = true, .Color = palette::Timber});
                break;
            case Kind::Foot:
                _foot = kit.Text(*list, "", {16, item.Y, 357, 56}, {.Size = 12, .Color = palette::Dim});
                _foot->Object().SetName("Foot");
                break;
        }
    }
    ShowFoot();
    list->GetComponent<RectTransform>()->SizeDelta = {390, layout.Height + 72};
    if (auto* stack = contentRect->Object().GetComponent<engine::VerticalStack>()) stack->Layout();
}

void HomeUi::DrawCard(GameObject& list, const core::HomeCard& c, float y) {
    Kit& kit = Look();
    const HomeCardLook look = HomeCardLook::For(c);
    const float h = look.Height;
    // The frame, which takes the tap.
    RectTransform* frame = kit.Framed(list, "Card " + c.Id, {16, y, 357, h}, look.Frame, look.Fill, 1);
    GameObject& card = frame->Object();
    card.AddComponent<engine::Button>()->OnClick.Add([this, c] { Press(c); });
    // The thumbnail.
    const float t = look.Thumb;
    RectTransform* thumb = kit.Framed(card, "Thumb", {13, 12, t, t}, look.ThumbFrame, look.ThumbFill, 1);
    DrawThumb(thumb->Object(), c, t, look.Icon);
    // 3-5: title, subtitle and meta.
    const float x = look.TextX;
    kit.Text(card, c.TitleNo, {x, look.TitleY, look.TextW, 24},
             {.Size = look.TitleSize, .Bold = true, .Color = look.Title});
    if (!c.SubtitleNo.empty())
        kit.Text(card, c.SubtitleNo, {x, look.SubtitleY, look.TextW, 20},
                 {.Size = 13, .Color = look.Subtitle});
    if (c.MetaNo)
        kit.Text(card, *c.MetaNo, {250, 16, 94, 20},
                 {.Size = 10, .Font = FontRole::Mono, .Color = look.Meta, .Align = TextAnchor::UpperRight});
    // The badge: the foreman's filled, any other framed.
    if (c.BadgeNo) {
        const float w = look.BadgeW;
        const Place at{344 - w, h - 34, w, 22};
        RectTransform* badge = look.BadgeFilled
                                   ? kit.Block(card, "Badge", at, palette::Timber)
                                   : kit.Framed(card, "Badge", at, palette::Line, palette::Panel, 1);
        kit.Text(badge->Object(), *c.BadgeNo, Place::Fill(),
                 {.Size = 11, .Bold = true, .Color = look.BadgeInk, .Align = TextAnchor::MiddleCenter});
    }
    // The status line.
    if (c.StatusNo)
        kit.Text(card, *c.StatusNo, {x, look.StatusY, 357 - x - 70, 32}, {.Size = 12, .Color = look.Status});
}

void HomeUi::DrawThumb(GameObject& thumb, const core::HomeCard& c, float size, glm::vec4 colour) {
    Kit& kit = Look();
    // Icons are drawn for a 52-unit thumbnail and scaled to this one.
    const float k = size / 52;
    auto rect = [&](float x, float y, float w, float h) {
        kit.Block(thumb, "icon", {x * k, y * k, w * k, h * k}, colour);
    };
    auto glyph = [&](const char* s, float fontSize, FontRole font) {
        kit.Text(thumb, s, Place::Fill(),
                 {.Size = fontSize,
                  .Font = font,
                  .Bold = true,
                  .Color = colour,
                  .Align = TextAnchor::MiddleCenter});
    };
    using core::HomeAction;
    switch (c.Action) {
        case HomeAction::OpenProject:
        case HomeAction::OpenHouse:
            // A small frame: two plates and three posts.
            rect(12, 14, 28, 4);
            rect(12, 34, 28, 4);
            for (float px : {13.0f, 24.0f, 35.0f})
                rect(px, 18, 4, 16);
            break;
        case HomeAction::Members:
            for (float py : {14.0f, 23.0f, 32.0f}) {
                rect(12, py, 6, 6);
                rect(22, py + 1, 18, 4);
            }
            break;
        case HomeAction::NewProject:
            glyph("+", 22, FontRole::Body);
            break;
        case HomeAction::Sales:
            glyph("kr", 16, FontRole::Mono);
            break;
        case HomeAction::Prices:
            glyph("%", 16, FontRole::Mono);
            break;
        default:
            glyph("·", 16, FontRole::Mono);
            break;
    }
}

void HomeUi::Press(const core::HomeCard& c) {
    if (!c.Enabled) {
        Say(c.DisabledReasonNo);
        return;
    }
    Identity* app = _identity;
    if (!app) {
        Open();
        return;
    }
    DevAccounts& dev = app->Dev();
    using core::HomeAction;
    if (c.Action == HomeAction::OpenProject && _service && app->OnServiceAccount()) {
        ServiceProjectRequested.Raise(c.Id);
        return;
    }
    switch (c.Action) {
        case HomeAction::OpenProject: {
            std::shared_ptr<core::Project> project;
            for (const auto& p : dev.Projects)
                if (!project && p->Id == c.Id) project = p;
            Enter(app->EnterHouse(project, dev.HouseFor(project.get())));
            break;
        }
        case HomeAction::OpenHouse: {
            std::shared_ptr<core::Showcase> house;
            for (const auto& s : dev.Houses)
                if (!house && s->Id == c.Id) house = s;
            Enter(app->EnterHouse(dev.ProjectFor(house.get()), house));
            break;
        }
        case HomeAction::Sales:
            Say(std::nullopt);
            SalesRequested.Raise();
            break;
        case HomeAction::Prices:
            Say(std::nullopt);
            PricesRequested.Raise();
            break;
        case HomeAction::Members:
            Say(std::nullopt);
            MembersRequested.Raise();
            break;
        default:
            Say(c.DisabledReasonNo);
            break;
    }
}

// A refusal keeps the page open and is shown in the foot line; no refusal means the house was
// entered and the page can close.
void HomeUi::Enter(std::optional<std::string> refusal) {
    if (refusal) {
        Say(std::move(refusal));
        return;
    }
    Open();
}

void HomeUi::Open() {
    // Cleared so that the next Show starts with the hint. The root is hidden before the event is
    // raised, so listeners already find IsOpen false.
    _refusal.reset();
    if (GameObject* root = _root.Get()) root->SetActive(false);
    Opened.Raise();
}

}  // namespace tommerly::app
