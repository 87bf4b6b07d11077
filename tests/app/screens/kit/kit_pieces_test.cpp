#include "app/screens/kit/kit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/screens/kit/sheet.h"
#include "app/screens/typo.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using engine::GameObject;
using engine::RectTransform;

class KitPieces : public ::testing::Test {
  protected:
    KitPieces() {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        platform.Screen.Width = 390;
        platform.Screen.Height = 844;
        listening = platform.Log.Listen([this](const std::string& m, const std::string&, engine::LogLevel l) {
            if (l == engine::LogLevel::Warning) warnings.push_back(m);
        });
        world = std::make_unique<engine::World>(platform);
        canvas = world->CreateObject("UI");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        GameObject* es = canvas->CreateChild("EventSystem");
        es->AddComponent<engine::EventSystem>();
        es->AddComponent<engine::PointerInputModule>();
    }
    Kit& K() { return Kit::Of(*canvas); }
    Typo& Fonts() { return K().Fonts(); }

    void Finger(engine::TouchPhase phase, float x, float y) {
        const glm::vec2 at(x, 844 - y);
        platform.Input.SetTouches({engine::Touch{0, at, at - last, phase}});
        last = at;
        Step();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world->Step(1.0f / 60);
            platform.Input.EndFrame();
        }
    }

    engine::Platform platform;
    std::unique_ptr<engine::World> world;
    GameObject* canvas = nullptr;
    std::vector<std::string> warnings;
    engine::Subscription listening;
    glm::vec2 last{0};
};

TEST_F(KitPieces, EyebrowIsUpperCaseLetterSpacedAndAdvancesTheRunningY) {
    EXPECT_EQ(Kit::Spaced("På prosjektet"), "P Å   P R O S J E K T E T");
    EXPECT_EQ(Kit::Spaced(""), "");
    EXPECT_EQ(Kit::Spaced("æøå"), "Æ Ø Å");
    EXPECT_EQ(Kit::Spaced("Straße"), "S T R A ß E");  // one capital for each letter, as in the KS report
    engine::Text* t = K().Eyebrow(*canvas, "På prosjektet", 40);
    ASSERT_TRUE(t);
    EXPECT_EQ(t, canvas->Children().back()->GetComponent<engine::Text>());
    ASSERT_TRUE(t->Object().GetComponent<engine::LayoutElement>());
    EXPECT_EQ(t->Object().GetComponent<engine::LayoutElement>()->Advance, 30) << "what it takes of a stack";
    EXPECT_EQ(t->Content, "P Å   P R O S J E K T E T");
    EXPECT_EQ(t->FontSize, 11);
    EXPECT_EQ(t->Style, engine::FontStyle::Bold);
    EXPECT_EQ(t->Alignment, engine::TextAnchor::LowerLeft);
    EXPECT_EQ(t->HorizontalOverflow, engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->Color, palette::Dim);
    const engine::UiRect r = t->Rect()->CanvasRect();
    EXPECT_EQ(r.Min.x, 16);
    EXPECT_EQ(r.Max.y, 844 - 40);
    EXPECT_EQ(r.Size(), glm::vec2(357, 24));
}

TEST_F(KitPieces, BuildersPlaceTopLeftWithYDownward) {
    RectTransform* card = K().Card(*canvas, {16, 100, 357, 62});
    EXPECT_EQ(card->Object().Name(), "Card");
    EXPECT_EQ(card->Object().GetComponent<engine::Image>()->Color, palette::Line);
    GameObject* bg = card->Object().FindChild("bg");
    ASSERT_TRUE(bg);
    const engine::UiRect outer = card->CanvasRect(), inner = bg->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_EQ(outer.Min, glm::vec2(16, 844 - 162));
    EXPECT_EQ(inner.Min, outer.Min + glm::vec2(1));
    EXPECT_EQ(inner.Max, outer.Max - glm::vec2(1));
    EXPECT_EQ(bg->GetComponent<engine::Image>()->Color, palette::Panel);

    int clicks = 0;
    RectTransform* b = K().Button(*canvas, "Lagre", {16, 300, 200, 50},
                                  {.Fill = palette::Timber, .Ink = palette::Ground}, [&] { ++clicks; });
    EXPECT_EQ(b->Object().Name(), "Button Lagre");
    auto* label = b->Object().Children()[0]->GetComponent<engine::Text>();
    EXPECT_EQ(label->FontSize, 14);
    EXPECT_EQ(label->Style, engine::FontStyle::Bold);
    EXPECT_EQ(label->Alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(label->RaycastTarget);
    Finger(engine::TouchPhase::Began, 100, 320);
    Finger(engine::TouchPhase::Ended, 100, 320);
    EXPECT_EQ(clicks, 1);

    engine::Text* t =
        K().Text(*canvas, "Hei", {10, 20, 100, 30},
                 {.Size = 13, .Bold = false, .Color = palette::Ink, .Align = engine::TextAnchor::UpperRight});
    EXPECT_EQ(t->Object().Name(), "Text");
    EXPECT_EQ(t->HorizontalOverflow, engine::HorizontalWrapMode::Wrap);
    EXPECT_EQ(t->VerticalOverflow, engine::VerticalWrapMode::Overflow);
    EXPECT_EQ(t->Font, Fonts().Display());

    // Cleared at once: nothing of the old content is left to find in this frame.
    GameObject* old = card->Object().FindChild("bg");
    engine::WeakRef<GameObject> gone = old;
    Kit::Clear(*canvas);
    EXPECT_TRUE(canvas->Children().empty());
    EXPECT_FALSE(canvas->FindChild("Card"));
    EXPECT_FALSE(gone) << "a handle to a cleared piece reads empty";
    Step();
    EXPECT_TRUE(canvas->Children().empty());
}

TEST_F(KitPieces, OverlaySheetScrollsUnderItsTopBarAndSpringsBack) {
    RectTransform* content = nullptr;
    engine::Text* title = nullptr;
    int backs = 0;
    const Sheet built = Sheet::Build(K(), *canvas, "Folk", "Folk", [&] { ++backs; });
    GameObject* sheet = built.Root.Get();
    content = built.Content.Get();
    title = built.Title.Get();
    ASSERT_TRUE(sheet && content && title);
    EXPECT_EQ(title->Content, "Folk");
    EXPECT_EQ(sheet->GetComponent<RectTransform>()->CanvasRect(), engine::UiRect({0, 0}, {390, 844}));
    GameObject* top = sheet->FindChild("Top");
    GameObject* scroll = sheet->FindChild("Scroll");
    ASSERT_TRUE(top && scroll);
    EXPECT_EQ(top->GetComponent<RectTransform>()->CanvasRect(), engine::UiRect({0, 788}, {390, 844}));
    EXPECT_EQ(scroll->GetComponent<RectTransform>()->CanvasRect(), engine::UiRect({0, 0}, {390, 788}));
    EXPECT_TRUE(scroll->GetComponent<engine::RectMask>());
    EXPECT_EQ(content->CanvasRect(), engine::UiRect({0, 788 - 900}, {390, 788}));
    EXPECT_EQ(top->GetTransform().SiblingIndex(), sheet->Children().size() - 1) << "the top bar draws last";
    auto* sr = scroll->GetComponent<engine::ScrollRect>();
    EXPECT_EQ(sr->Elasticity, 0.1f);
    EXPECT_EQ(sr->DecelerationRate, 0.135f);
    EXPECT_EQ(sr->ScrollSensitivity, 20);
    EXPECT_FALSE(sr->Horizontal);

    // A short sheet pulled down and up comes back to the top; the bar stays over it all the while.
    float y = 16;
    K().Eyebrow(content->Object(), "Ansatte", y);
    y += 30;
    K().Card(content->Object(), {16, y, 357, 62});
    content->SizeDelta.y = y + 62 + 24;
    for (float to : {500.0f, 150.0f}) {
        Finger(engine::TouchPhase::Began, 200, 300);
        for (int i = 1; i <= 5; ++i)
            Finger(engine::TouchPhase::Moved, 200, 300 + (to - 300) * float(i) / 5);
        EXPECT_NE(content->AnchoredPosition.y, 0);
        EXPECT_EQ(top->GetTransform().SiblingIndex(), sheet->Children().size() - 1);
        Finger(engine::TouchPhase::Ended, 200, to);
        Step(90);
        EXPECT_NEAR(content->AnchoredPosition.y, 0, 0.5f) << "released after dragging to " << to;
    }

    Finger(engine::TouchPhase::Began, 40, 28);
    Finger(engine::TouchPhase::Ended, 40, 28);
    EXPECT_EQ(backs, 1);
    // Without a back action the button is there and does nothing.
    GameObject* quiet = Sheet::Build(K(), *canvas, "Salg", "", nullptr).Root.Get();
    EXPECT_TRUE(quiet->FindChild("Top")->FindChild("Back")->GetComponent<engine::Button>());
    Finger(engine::TouchPhase::Began, 40, 28);
    Finger(engine::TouchPhase::Ended, 40, 28);
    EXPECT_EQ(backs, 1);
}

TEST_F(KitPieces, AMissingFaceFallsBackToTheBuiltInFontWithOneWarningPerRole) {
    tommerly::testing::TempDir package;
    std::filesystem::create_directories(package.Path() + "/fonts");
    for (const char* f : {"archivo-latin-400-normal.woff2", "archivo-latin-700-normal.woff2"}) {
        const std::string from = std::string(TOMMERLY_ASSETS_DIR) + "/fonts/" + f;
        if (std::filesystem::exists(from)) std::filesystem::copy_file(from, package.Path() + "/fonts/" + f);
    }
    platform.PackageFolder = package.Path();
    std::vector<engine::Text*> labels;
    for (int i = 0; i < 5; ++i) {
        engine::Text* t = K().Text(
            *canvas, "1190 × 1190", {0, 0, 100, 20},
            {.Size = 14, .Bold = false, .Color = palette::Ink, .Align = engine::TextAnchor::UpperLeft});
        t->Font = Fonts().Mono();
        labels.push_back(t);
    }
    // A second canvas of the same world shares the font roles: still one warning.
    GameObject* other = world->CreateObject("Other");
    other->AddComponent<engine::Canvas>();
    labels.push_back(Kit::Of(*other).Text(*other, "3,5", {0, 0, 100, 20}, {.Font = FontRole::Mono}));
    EXPECT_NE(&Kit::Of(*other), &Kit::Of(*canvas)) << "one kit per canvas";
    ASSERT_TRUE(Fonts().Fallback());
    for (auto* t : labels)
        EXPECT_EQ(t->Font, Fonts().Fallback());
    const std::string want =
        "[Tommerly] font Fonts/IBMPlexMono is missing — falling back to the built-in one. "
        "The app works; it just looks wrong.";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), want), 1);
    if (std::filesystem::exists(package.Path() + "/fonts/archivo-latin-400-normal.woff2")) {
        EXPECT_NE(Fonts().Display(), Fonts().Fallback());
        EXPECT_EQ(Fonts().Body(), Fonts().Display());
    }
    // The hand face is missing too: its own single warning.
    Fonts().Hand();
    Fonts().Hand();
    EXPECT_EQ(warnings.size(), 2u);
}

}  // namespace
}  // namespace tommerly::app
