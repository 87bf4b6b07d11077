/*
 * Assembles a full-canvas panel and hangs fixed-position children on it in one pass. Build keeps
 * nothing itself: the caller gets the root, the stage label and whether the picture was found, and
 * drives the card through these. Positions are offsets from the card's centre with y growing
 * upward, so the picture at 150 stands above the stage text at -150.
 */
#include "app/screens/check/launch_card.h"

#include "app/screens/check/check_ui.h"
#include "app/screens/check/check_widgets.h"
#include "app/screens/kit/kit.h"
#include "engine/platform/platform.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;
using W = CheckWidgets;

namespace {

constexpr float Rule = 1.5f;

// A dimension rule: a line `length` long from x (centre-relative) at height y, with a tick at each end.
void DimensionRule(GameObject& parent, float x, float y, float length) {
    // The holder is stretched over the parent, so centre-relative positions mean the same inside
    // it as on the card.
    GameObject* rule = parent.CreateChild("Rule");
    rule->AddComponent<engine::RectTransform>()->Stretch();
    W::Block(*rule, "Line", W::Centre(x + length / 2, y, length, Rule), CheckUi::Dimension);
    // Ticks are moved inward by half their thickness to end flush with the line: for x = -150 and
    // length 118 the line runs to -32 and the ticks centre on -149.25 and -32.75.
    W::Block(*rule, "Tick", W::Centre(x + Rule / 2, y, Rule, 9), CheckUi::Dimension);
    W::Block(*rule, "Tick", W::Centre(x + length - Rule / 2, y, Rule, 9), CheckUi::Dimension);
}

}  // namespace

LaunchCard::Parts LaunchCard::Build(GameObject& canvas) {
    engine::Platform& platform = canvas.GetWorld().GetPlatform();
    Parts parts;
    GameObject& card =
        W::Panel(canvas, "Launch", {0, 0}, {1, 1}, {0, 0}, {0, 0}, CheckUi::LaunchColour)->Object();
    parts.Root = &card;

    if (std::shared_ptr<engine::Texture> mark =
            engine::Texture::FromResource(platform.PackageFolder, "mark")) {
        GameObject* o = card.CreateChild("Mark");
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->AnchorAt({0.5f, 0.5f});
        rt->AnchoredPosition = {0, 150};
        rt->SizeDelta = {150, 150};
        auto* picture = o->AddComponent<engine::RawImage>();
        picture->Texture = std::move(mark);
        picture->RaycastTarget = false;
        parts.HasMark = true;
    }

    const W::LabelStyle word{30, CheckUi::Ink, TextAnchor::MiddleCenter, true, false};
    W::Label(card, "TOMMER", W::Centre(0, 30, 360, 40), word);
    W::LabelStyle ly = word;
    ly.Colour = CheckUi::Timber;
    W::Label(card, "LY", W::Centre(0, -8, 360, 40), ly);

    // The rules span -150 to -32 and 32 to 150, mirrored about the centre, leaving a 64-wide gap
    // for the 60-wide label.
    DimensionRule(card, -150, -46, 118);
    DimensionRule(card, 32, -46, 118);
    engine::Text* ar = W::Label(card, "AR", W::Centre(0, -46, 60, 20),
                                {11, CheckUi::Dimension, TextAnchor::MiddleCenter, true});
    Typo& fonts = Kit::Of(card).Fonts();
    ar->Font = fonts.Mono();

    engine::Text* hand =
        W::Label(card, "VU Zorid", W::Centre(0, -84, 360, 30), {19, CheckUi::Dim, TextAnchor::MiddleCenter});
    hand->Font = fonts.Hand();

    parts.Stage = W::Label(card, "starter \u2026", W::Centre(0, -150, 360, 22),
                           {11, CheckUi::Dim, TextAnchor::MiddleCenter});
    parts.Stage->Font = fonts.Mono();
    return parts;
}

}  // namespace tommerly::app
