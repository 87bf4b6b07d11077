#include "app/screens/home/home_ui.h"

#include "app/model/element_bundle.h"
#include "app/screens/home/home_art.h"
#include "app/screens/home/home_card_look.h"
#include "app/screens/home/home_list_layout.h"
#include "app/screens/typo.h"
#include "app/screens/ui.h"
#include "app/shell/app_root.h"
#include "core/home/home_input.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;

namespace {

constexpr glm::vec4 Clear{0, 0, 0, 0};

std::shared_ptr<engine::Font> Mono(GameObject& o) { return Typo::Mono(o.GetWorld().GetPlatform()); }
std::shared_ptr<engine::Font> Hand(GameObject& o) { return Typo::Hand(o.GetWorld().GetPlatform()); }

engine::Text* Text(GameObject& parent, const std::string& s, float size, TextAnchor anchor, glm::vec4 c,
                   float x, float y, float w, float h, bool bold = false) {
    return Ui::Text(parent, s, size, anchor, c, x, y, w, h, bold);
}

// A rectangle with an inner one inset by `inset`: a frame round a fill.
GameObject& Framed(GameObject& parent, const std::string& name, float x, float y, float w, float h,
                   glm::vec4 frame, glm::vec4 fill, float inset) {
    GameObject& outer = Ui::Block(parent, name, x, y, w, h, frame)->Object();
    Ui::Block(outer, "bg", inset, inset, w - 2 * inset, h - 2 * inset, fill);
    return outer;
}

bool IsStaff(const core::PrincipalPtr& who) {
    if (!who) return false;
    const core::Role r = who->Role();
    return r == core::Role::Business || r == core::Role::Prosjektleder || r == core::Role::Arbeider;
}

}  // namespace

HomeUi::HomeUi(AppRoot* app) : _app(app) {}

bool HomeUi::IsOpen() const {
    GameObject* root = _root.Get();
    return root && root->ActiveSelf();
}

engine::Text* HomeUi::Centred(GameObject& parent, const std::string& s, float size, glm::vec4 colour, float& y,
                              float step, bool bold) {
    engine::Text* t = Text(parent, s, size, TextAnchor::UpperCenter, colour, 20, y, 350, step, bold);
    y += step;
    return t;
}

void HomeUi::Build(GameObject& canvas) {
    if (_root) return;
    // 1: the page over the whole screen.
    GameObject& root = Ui::Stretch(canvas, "Home", Ground)->Object();
    _root = &root;

    // 2: the scroll area and its content.
    engine::RectTransform* scroll = Ui::Stretch(root, "Scroll", Clear);
    scroll->Object().AddComponent<engine::RectMask>();
    GameObject* contentObject = scroll->Object().CreateChild("Content");
    auto* content = contentObject->AddComponent<engine::RectTransform>();
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->AnchoredPosition = {0, 0};
    content->SizeDelta = {0, 1200};
    _content = content;
    auto* sr = scroll->Object().AddComponent<engine::ScrollRect>();
    sr->Content = content;
    sr->Viewport = scroll;
    sr->Horizontal = false;
    sr->Vertical = true;
    sr->MovementType = engine::MovementType::Elastic;
    sr->Elasticity = 0.1f;
    sr->Inertia = true;
    sr->DecelerationRate = 0.135f;
    sr->ScrollSensitivity = 20;

    // 3: the role chip stays put while the page scrolls.
    GameObject& chip = Framed(root, "RoleChip", 238, 14, 136, 30, Timber, Ground, 1.5f);
    engine::Text* label = Text(chip, "", 11, TextAnchor::MiddleCenter, Timber, 0, 0, 136, 30);
    label->Font = Mono(chip);
    _roleLabel = label;
    chip.AddComponent<engine::Button>()->OnClick.Add([this] {
        _refusal.reset();
        _query.clear();
        if (AppRoot* app = _app.Get()) app->NextPersona();
    });

    // 4: a new principal or the end of loading change what the page holds.
    if (AppRoot* app = _app.Get()) {
        _subscriptions.push_back(app->WhoChanged.Subscribe([this](const core::PrincipalPtr&) {
            ShowRole();
            if (IsOpen()) Render();
        }));
        _subscriptions.push_back(app->Ready.Subscribe([this] {
            if (IsOpen()) Render();
        }));
    }
    ShowRole();
    // 5
    Render();
    root.GetTransform().SetAsLastSibling();
}

void HomeUi::ShowRole() {
    AppRoot* app = _app.Get();
    engine::Text* label = _roleLabel.Get();
    if (!label || !app || !app->Who()) return;
    label->Content = "DEV · " + app->PersonaLabel();
}

void HomeUi::Show() {
    GameObject* root = _root.Get();
    if (!root) return;
    root->SetActive(true);
    root->GetTransform().SetAsLastSibling();
    Render();
}

void HomeUi::OnDestroy() { _subscriptions.clear(); }

std::string HomeUi::HintNo() const {
    AppRoot* app = _app.Get();
    return app && IsStaff(app->Who()) ? StaffHintNo : HouseHintNo;
}

void HomeUi::Say(std::optional<std::string> refusal) {
    _refusal = std::move(refusal);
    engine::Text* foot = _foot.Get();
    if (!foot) return;
    foot->Content = _refusal ? *_refusal : HintNo();
    foot->Color = _refusal ? Timber : Dim;
}

core::HomeModel HomeUi::Decide() const {
    AppRoot* app = _app.Get();
    if (!app) {
        core::HomeModel welcome;
        welcome.GreetingNo = "Velkommen.";
        return welcome;
    }
    const DevAccounts& dev = app->Dev();
    core::HomeInput x;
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
    const ElementBundle* bundle = app->Bundle();
    const core::ElementIndex* index = bundle ? bundle->Index() : nullptr;
    x.ArrivalNo = [index](const core::Project& p) -> std::optional<std::string> {
        if (!index || !DevAccounts::HasModel(&p)) return std::nullopt;
        return p.ArrivalSummaryNo(*index);
    };
    x.Unsent = Unsent ? Unsent() : 0;
    x.Now = app->GetPlatform().Clock.Now();
    return core::HomeModel::For(&x);
}

void HomeUi::Render() {
    engine::RectTransform* contentRect = _content.Get();
    if (!contentRect) return;
    GameObject& content = contentRect->Object();
    // 1
    Ui::Clear(content);
    _model = Decide();
    float y = 54;
    // 2: the mark.
    HomeArt::Mark(content, 151, y);
    y += 100;
    // 3: the wordmark.
    Centred(content, "TOMMER", 31, Ink, y, 36, true);
    Centred(content, "LY", 31, Timber, y, 40, true);
    // 4: the rule with "AR".
    HomeArt::Rule(content, y, Mono(content));
    y += 20;
    // 5: the handwritten line.
    Centred(content, "VU Zorid", 23, Dim, y, 34, false)->Font = Hand(content);
    y += 6;
    // 6, 7: greeting and lead.
    Centred(content, _model.GreetingNo, 15, Ink, y, 22, true);
    if (!_model.LeadNo.empty())
        Centred(content, _model.LeadNo, 15, Dim, y,
                static_cast<float>(HomeListLayout::Lines(_model.LeadNo, 40)) * 22 + 8, false);
    // 8: how long a guest's visit lasts.
    if (_model.SessionNo && !_model.SessionNo->empty()) {
        GameObject& box = Framed(content, "Session", 16, y, 357, 38, Timber, Ground, 1.5f);
        engine::Text* t = Text(box, *_model.SessionNo, 13, TextAnchor::MiddleCenter, Timber, 0, 0, 357, 38, true);
        t->Font = Mono(box);
        y += 48;
    }
    // 9: the frame drawing.
    HomeArt::Frame(content, 16, y, Mono(content));
    y += 136 + 12;
    // 10: the search.
    if (_model.ShowSearch) {
        GameObject& box = Framed(content, "Search", 16, y, 357, 52, Line, Panel, 1);
        GameObject& bg = *box.FindChild("bg");
        engine::Text* typed = Text(bg, "", 16, TextAnchor::MiddleLeft, Ink, 16, 0, 325, 52);
        engine::Text* placeholder =
            Text(bg, "Søk etter prosjekt", 16, TextAnchor::MiddleLeft, Dim, 16, 0, 325, 52);
        auto* field = bg.AddComponent<engine::InputField>();
        field->TextComponent = typed;
        field->Placeholder = placeholder;
        field->SetTextWithoutNotify(_query);
        field->OnValueChanged.Add([this](const std::string& s) {
            _query = s;
            RenderList();
        });
        y += 62;
    }
    // 11: the list.
    _list = &Ui::Block(content, "List", 0, y, 390, 10, Clear)->Object();
    _listTop = y;
    RenderList();
}

void HomeUi::SetQuery(std::string query) {
    _query = std::move(query);
    RenderList();
}

void HomeUi::RenderList() {
    GameObject* list = _list.Get();
    engine::RectTransform* contentRect = _content.Get();
    if (!list || !contentRect) return;
    Ui::Clear(*list);
    const HomeListLayout layout = HomeListLayout::For(_model, _query);
    for (const HomeListLayout::Item& item : layout.Items) {
        using Kind = HomeListLayout::Kind;
        switch (item.What) {
            case Kind::Heading:
                Text(*list, item.Text, 11, TextAnchor::LowerLeft, Dim, 16, item.Y, 357, 24, true)
                    ->HorizontalOverflow = engine::HorizontalWrapMode::Overflow;
                break;
            case Kind::Empty:
                Text(*list, item.Text, 13, TextAnchor::UpperLeft, Dim, 18, item.Y, 340, 40);
                break;
            case Kind::Card:
                DrawCard(*list, *item.Card, item.Y);
                break;
            case Kind::NoMatch:
                Text(*list, item.Text, 14, TextAnchor::UpperLeft, Dim, 18, item.Y, 340, 24);
                break;
            case Kind::Footer:
                Text(*list, item.Text, 13, TextAnchor::UpperLeft, Timber, 16, item.Y, 357, 22, true)->Font =
                    Mono(*list);
                break;
            case Kind::Foot:
                _foot = Text(*list, "", 12, TextAnchor::UpperLeft, Dim, 16, item.Y, 357, 56);
                break;
        }
    }
    Say(_refusal);
    const float h = layout.Height + 72;
    list->GetComponent<engine::RectTransform>()->SizeDelta = {390, h};
    Ui::Height(*contentRect, _listTop + h + 24);
}

void HomeUi::DrawCard(GameObject& list, const core::HomeCard& c, float y) {
    const HomeCardLook look = HomeCardLook::For(c);
    const float h = look.Height;
    // 1: the frame, which takes the tap.
    GameObject& card = Framed(list, "Card " + c.Id, 16, y, 357, h, look.Frame, look.Fill, 1);
    card.AddComponent<engine::Button>()->OnClick.Add([this, c] { Press(c); });
    // 2: the thumbnail.
    const float t = look.Thumb;
    GameObject& thumb = Framed(card, "Thumb", 13, 12, t, t, look.ThumbFrame, look.ThumbFill, 1);
    DrawThumb(thumb, c, t, look.Icon);
    // 3-5: title, subtitle, meta.
    const float x = look.TextX;
    Text(card, c.TitleNo, look.TitleSize, TextAnchor::UpperLeft, look.Title, x, look.TitleY, look.TextW, 24, true);
    if (!c.SubtitleNo.empty())
        Text(card, c.SubtitleNo, 13, TextAnchor::UpperLeft, look.Subtitle, x, look.SubtitleY, look.TextW, 20);
    if (c.MetaNo) Text(card, *c.MetaNo, 10, TextAnchor::UpperRight, look.Meta, 250, 16, 94, 20)->Font = Mono(card);
    // 6: the badge.
    if (c.BadgeNo) {
        const float w = look.BadgeW;
        GameObject& badge = look.BadgeFilled
                                ? Ui::Block(card, "Badge", 344 - w, h - 34, w, 22, Timber)->Object()
                                : Framed(card, "Badge", 344 - w, h - 34, w, 22, Line, Panel, 1);
        Text(badge, *c.BadgeNo, 11, TextAnchor::MiddleCenter, look.BadgeInk, 0, 0, w, 22, true);
    }
    // 7: the status line.
    if (c.StatusNo)
        Text(card, *c.StatusNo, 12, TextAnchor::UpperLeft, look.Status, x, look.StatusY, 357 - x - 70, 32);
}

void HomeUi::DrawThumb(GameObject& thumb, const core::HomeCard& c, float size, glm::vec4 colour) {
    const float k = size / 52;
    auto rect = [&](float x, float y, float w, float h) { Ui::Block(thumb, "icon", x * k, y * k, w * k, h * k, colour); };
    auto glyph = [&](const char* s, float fontSize, bool mono) {
        engine::Text* t = Text(thumb, s, fontSize, TextAnchor::MiddleCenter, colour, 0, 0, size, size, true);
        if (mono) t->Font = Mono(thumb);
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
            glyph("+", 22, false);
            break;
        case HomeAction::Sales:
            glyph("kr", 16, true);
            break;
        case HomeAction::Prices:
            glyph("%", 16, true);
            break;
        default:
            glyph("·", 16, true);
            break;
    }
}

void HomeUi::Press(const core::HomeCard& c) {
    if (!c.Enabled) {
        Say(c.DisabledReasonNo);
        return;
    }
    AppRoot* app = _app.Get();
    if (!app) {
        Open();
        return;
    }
    DevAccounts& dev = app->Dev();
    using core::HomeAction;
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

void HomeUi::Enter(std::optional<std::string> refusal) {
    if (refusal) {
        Say(std::move(refusal));
        return;
    }
    Open();
}

void HomeUi::Open() {
    _refusal.reset();
    if (GameObject* root = _root.Get()) root->SetActive(false);
    Opened.Raise();
}

}  // namespace tommerly::app
