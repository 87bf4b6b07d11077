#include "app/screens/check/launch_card.h"

#include "app/screens/check/check_ui.h"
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

namespace {

constexpr float Rule = 1.5f;

// A dimension rule: a line `length` long from x (centre-relative) at y below the centre, with a tick at
// each end.
void DimensionRule(Kit& kit, GameObject& parent, float x, float y, float length) {
    GameObject& rule = kit.Area(parent, "Rule", Place::Fill())->Object();
    kit.Block(rule, "Line", {x + length / 2, y, length, Rule, Anchor::Centre}, palette::Blueprint);
    kit.Block(rule, "Tick", {x + Rule / 2, y, Rule, 9, Anchor::Centre}, palette::Blueprint);
    kit.Block(rule, "Tick", {x + length - Rule / 2, y, Rule, 9, Anchor::Centre}, palette::Blueprint);
}

// One centred line of the card; its labels are called "Label" like the rest of the check screen's.
engine::Text* Line(Kit& kit, GameObject& card, std::string_view s, float y, float w, float h, float size,
                   glm::vec4 colour, FontRole font, bool bold = false) {
    return kit.Text(card, s, {0, y, w, h, Anchor::Centre},
                    {.Size = size,
                     .Font = font,
                     .Bold = bold,
                     .Color = colour,
                     .Align = TextAnchor::MiddleCenter,
                     .Wrap = false},
                    "Label");
}

}  // namespace

LaunchCard::Parts LaunchCard::Build(GameObject& canvas) {
    engine::Platform& platform = canvas.GetWorld().GetPlatform();
    Kit& kit = Kit::Of(canvas);
    Parts parts;
    GameObject& card = kit.Block(canvas, "Launch", Place::Fill(), palette::CameraGround)->Object();
    parts.Root = &card;

    if (std::shared_ptr<engine::Texture> mark =
            engine::Texture::FromResource(platform.PackageFolder, "mark")) {
        GameObject& o = kit.Area(card, "Mark", {0, -150, 150, 150, Anchor::Centre})->Object();
        auto* picture = o.AddComponent<engine::RawImage>();
        picture->Texture = std::move(mark);
        picture->RaycastTarget = false;
        parts.HasMark = true;
    }

    Line(kit, card, "TOMMER", -30, 360, 40, 30, palette::Ink, FontRole::Body, true);
    Line(kit, card, "LY", 8, 360, 40, 30, palette::CameraTimber, FontRole::Body, true);

    DimensionRule(kit, card, -150, 46, 118);
    DimensionRule(kit, card, 32, 46, 118);
    Line(kit, card, "AR", 46, 60, 20, 11, palette::Blueprint, FontRole::Mono, true);
    Line(kit, card, "VU Zorid", 84, 360, 30, 19, palette::CameraDim, FontRole::Hand);
    parts.Stage = Line(kit, card, "starter \u2026", 150, 360, 22, 11, palette::CameraDim, FontRole::Mono);
    return parts;
}

}  // namespace tommerly::app
