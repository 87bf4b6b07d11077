/*
 * Drives a sheet with taps on a test canvas and checks that it survives being rebuilt or destroyed
 * from inside a click handler of one of its own buttons. Content is laid in a fixed order,
 * Rebuild, then the buttons, then Fit, and the callbacks report into a shared list which button a
 * tap reached. The Sheet value is a handle whose Root and Content test false once the sheet is
 * destroyed. Tap points are sums of bar height, padding, button heights and spacing, counted down
 * from the top of the canvas.
 */
#include "app/screens/kit/sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/kit/kit.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"
#include "engine/ui/vertical_stack.h"

namespace tommerly::app {
namespace {

using engine::GameObject;

class SheetTest : public engine::testing::UiFixture {
  protected:
    Kit& K() { return Kit::Of(*canvasObject); }
    void TapAt(float x, float y) { Tap(x, y, x, y); }
    // One full-width button per label, laid from the top of the content by its stack.
    void Fill(const Sheet& sheet, const std::vector<std::string>& labels) {
        // Rebuild must come first because it clears the old content, and Fit last because the
        // height it sets depends on the buttons added between them.
        GameObject& content = sheet.Rebuild();
        for (const std::string& l : labels)
            K().Button(content, l, Place::Column(0, 50), {}, [this, l] { taps.push_back(l); });
        sheet.Fit();
    }
    std::vector<std::string> taps;
};

TEST_F(SheetTest, ARebuildInTheSameFrameFindsOnlyTheNewContent) {
    const Sheet sheet = Sheet::Build(K(), *canvasObject, "Folk", "Folk", nullptr);
    sheet.Stack->Padding = 16;
    sheet.Stack->Spacing = 8;
    sheet.Stack->BottomMargin = 40;
    Fill(sheet, {"Gjør til bas", "Sett på"});
    Step();

    // The first button rebuilds the whole content from its own click, and looks at it straight after.
    GameObject& content = sheet.Content->Object();
    // What the handler sees is copied into these locals, so the checks after the tap judge the
    // state within the click and not a later frame.
    std::vector<std::string> seen;
    size_t childrenAfter = 0;
    float heightAfter = 0;
    content.FindChild("Button Gjør til bas")->GetComponent<engine::Button>()->OnClick.Add([&] {
        Fill(sheet, {"Avslutt"});
        for (const auto& c : content.Children())
            seen.push_back(c->Name());
        childrenAfter = content.Children().size();
        heightAfter = sheet.Content->SizeDelta.y;
    });
    // 56 for the top bar, 16 of padding and half of a 50 high button give y = 97, the middle of
    // the first button.
    TapAt(100, 56 + 16 + 25);
    EXPECT_EQ(seen, (std::vector<std::string>{"Button Avslutt"}));
    EXPECT_EQ(childrenAfter, 1u);
    EXPECT_EQ(heightAfter, 16 + 50 + 40) << "the height counts the new content only";
    EXPECT_EQ(content.FindChild("Button Sett på"), nullptr);
    EXPECT_EQ(world->Find("Button Gjør til bas"), nullptr);

    // The next tap in the same place reaches the new button, and nothing of the old one is left.
    TapAt(100, 56 + 16 + 25);
    EXPECT_EQ(taps, (std::vector<std::string>{"Gjør til bas", "Avslutt"}));
    TapAt(100, 56 + 16 + 50 + 8 + 25);  // where "Sett på" was
    EXPECT_EQ(taps.size(), 2u);
}

TEST_F(SheetTest, AClickHandlerMayDestroyItsOwnSheet) {
    GameObject& under = K().Block(*canvasObject, "Under", Place::Fill(), palette::Ground)->Object();
    int underTaps = 0;
    under.AddComponent<engine::Button>()->OnClick.Add([&] { ++underTaps; });
    // Declared before it is built because the callbacks capture it by reference and must reach the
    // finished handle when they run later.
    Sheet sheet;
    int backs = 0;
    sheet = Sheet::Build(K(), *canvasObject, "Salg", "Salg", [&] {
        ++backs;
        sheet.Destroy();
        sheet.Destroy();  // twice is harmless
    });
    GameObject& content = sheet.Rebuild();
    bool closeRan = false;
    K().Button(content, "Lukk", Place::Column(16, 50), {}, [&] {
        sheet.Destroy();
        closeRan = true;
    });
    // A weak reference tells afterwards whether the scroll component itself is gone, which the
    // sheet's own handles could not show.
    engine::WeakRef<engine::ScrollRect> scroll =
        sheet.Root->FindChild("Scroll")->GetComponent<engine::ScrollRect>();
    Step();

    TapAt(100, 56 + 16 + 25);
    EXPECT_TRUE(closeRan);
    EXPECT_FALSE(sheet.Root);
    EXPECT_FALSE(sheet.Content);
    EXPECT_FALSE(scroll);
    EXPECT_FALSE(sheet.IsShown());
    EXPECT_EQ(world->Find("Salg"), nullptr);
    EXPECT_EQ(underTaps, 0);
    Step(3);
    TapAt(100, 56 + 16 + 25);
    EXPECT_EQ(underTaps, 1) << "the sheet is gone and what was under it takes the tap";
    sheet.Show();  // on a destroyed sheet: nothing
    EXPECT_THROW(sheet.Rebuild(), std::logic_error);

    // The top bar's back button closing its own sheet.
    sheet = Sheet::Build(K(), *canvasObject, "Salg", "Salg", [&] {
        ++backs;
        sheet.Destroy();
    });
    Step();
    // Half of the 56 high bar. The count becomes 1 and not 2 because the first sheet was closed by
    // its content button, which never ran the back callback.
    TapAt(40, 28);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(sheet.Root);
    Step();
}

TEST_F(SheetTest, ShowAndHideMoveTheSheetToTheFront) {
    const Sheet a = Sheet::Build(K(), *canvasObject, "Folk", "Folk", nullptr);
    const Sheet b = Sheet::Build(K(), *canvasObject, "Salg", "Salg", nullptr);
    EXPECT_EQ(a.Title->Content, "Folk");
    a.Show();
    // The last sibling is drawn in front, so showing the older sheet must move it past the newer
    // one.
    EXPECT_EQ(a.Root->GetTransform().SiblingIndex(), canvasObject->Children().size() - 1);
    b.Hide();
    EXPECT_FALSE(b.IsShown());
    EXPECT_TRUE(a.IsShown());
}

}  // namespace
}  // namespace tommerly::app
