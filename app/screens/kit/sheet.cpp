#include "app/screens/kit/sheet.h"

#include <stdexcept>

#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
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

Sheet Sheet::Build(Kit& kit, GameObject& canvas, std::string name, std::string_view title,
                   std::function<void()> back) {
    const Palette& p = kit.Colors();
    Sheet s;
    // The sheet over the whole screen.
    GameObject& sheet = kit.Block(canvas, std::move(name), Place::Fill(), p.Ground)->Object();
    s.Root = &sheet;

    // The top bar across the top edge, 56 high, with its hairline along the bottom edge.
    GameObject& top = kit.Block(sheet, "Top", Place::Across(0, 56), p.Ground)->Object();
    kit.Block(top, "hair", Place::Across(55, 1), p.Line);

    // The back button, invisible but taking touches.
    RectTransform* backRect = kit.Block(top, "Back", {6, 10, 104, 36}, palette::Invisible);
    kit.Text(backRect->Object(), "\u2039 Tilbake", {10, 0, 94, 36},
             {.Size = 15, .Bold = true, .Color = p.Timber, .Align = engine::TextAnchor::MiddleLeft});
    backRect->Object().AddComponent<engine::Button>()->OnClick.Add([back = std::move(back)] {
        if (back) back();
    });

    s.Title = kit.Text(top, title, {110, 10, 170, 36},
                       {.Size = 15, .Bold = true, .Color = p.Ink, .Align = engine::TextAnchor::MiddleCenter});

    // The clipped viewport below the top bar, and the content across its top edge.
    RectTransform* scroll = kit.Block(sheet, "Scroll", Place::Fill(0, 56, 0, 0), palette::Clear);
    scroll->Object().AddComponent<engine::RectMask>();
    RectTransform* content = kit.Area(scroll->Object(), "Content", Place::Across(0, 900));
    s.Content = content;
    s.Stack = content->Object().AddComponent<engine::VerticalStack>();

    // Vertical scrolling only.
    Kit::VerticalScroll(scroll->Object(), content, scroll);

    // The top bar draws over scrolled content.
    top.GetTransform().SetAsLastSibling();
    return s;
}

void Sheet::Show() const {
    if (GameObject* root = Root.Get()) {
        root->SetActive(true);
        // Last among its siblings means drawn over them, so a sheet shown again covers those
        // opened since.
        root->GetTransform().SetAsLastSibling();
    }
}

void Sheet::Hide() const {
    if (GameObject* root = Root.Get()) root->SetActive(false);
}

bool Sheet::IsShown() const {
    const GameObject* root = Root.Get();
    return root && root->ActiveSelf();
}

GameObject& Sheet::Rebuild() const {
    RectTransform* content = Content.Get();
    // Throws where the other methods quietly return, because it has to return a reference and
    // there is no object left to refer to.
    if (!content) throw std::logic_error("Sheet::Rebuild(): the sheet is destroyed");
    // Only the children go; the content object stays, so the Content and Stack handles keep
    // working.
    Kit::Clear(content->Object());
    return content->Object();
}

float Sheet::Fit() const {
    engine::VerticalStack* stack = Stack.Get();
    // A destroyed sheet gives a height of 0.
    return stack ? stack->Layout() : 0;
}

void Sheet::Destroy() const {
    if (GameObject* root = Root.Get()) root->GetWorld().DetachAndDestroy(root);
}

}  // namespace tommerly::app
