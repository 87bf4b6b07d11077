/*
 * Checks what a probe of the UI reports as readable and as tappable. The tests build small screens
 * from labels, buttons and images, then ask a UiProbe for the visible texts, for the tap point of
 * a button found by its label, or for an object found by its path. After a change to the scene
 * they build a new probe, so no check rests on one made before it. Failed searches are checked by
 * their reason text as well, which tells a covered button from a disabled or absent one.
 */
#include "engine/ui/ui_probe.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::engine {
namespace {

class UiProbeTest : public testing::UiFixture {
  protected:
    // Anchor and pivot are both the parent's top-left corner, so (x, y) is the label's own
    // top-left with y downward; the minus sign turns that into the y-up canvas direction.
    Text* Label(GameObject& parent, const std::string& content, float x, float y, float w, float h) {
        GameObject* o = parent.CreateChild("Label");
        auto* rt = o->AddComponent<RectTransform>();
        rt->AnchorAt({0, 1});
        rt->Pivot = {0, 1};
        rt->AnchoredPosition = {x, -y};
        rt->SizeDelta = {w, h};
        auto* t = o->AddComponent<Text>();
        t->Content = content;
        return t;
    }
    // A button at (x, y) of the parent, w × h, with its label filling it.
    Button* MakeButton(GameObject& parent, const std::string& name, const std::string& label, float x,
                       float y, float w = 120, float h = 40) {
        // The Button component sits on the image's object and the text on a child named "Label",
        // so a search by text has to go from the label up to its button.
        Image* img = Box(parent, name, x, y, w, h);
        img->Object().GetComponent<RectTransform>()->Pivot = {0, 1};
        Label(img->Object(), label, 0, 0, w, h);
        return img->Object().AddComponent<Button>();
    }
    // Returns the contents in the order the probe lists them, which the tests compare exactly.
    std::vector<std::string> Seen() {
        std::vector<std::string> out;
        const UiProbe probe(*world);
        for (const VisibleText& t : probe.Texts())
            out.push_back(t.Content);
        return out;
    }
};

TEST_F(UiProbeTest, ReadsOnlyWhatIsDrawnAndNotHidden) {
    // The markup tags must not show up in the content that is read: the result is "Linbakken 15".
    Label(*canvasObject, "<b>Linbakken</b> 15", 10, 10, 200, 20)->Color = {0.2f, 0.4f, 0.6f, 1};
    Label(*canvasObject, "", 10, 40, 200, 20);
    Label(*canvasObject, "gjennomsiktig", 10, 70, 200, 20)->Color.a = 0;
    Label(*canvasObject, "avslått", 10, 100, 200, 20)->Object().SetActive(false);
    // The screen is 844 high, so a label that starts at 900 lies wholly below it.
    Label(*canvasObject, "utenfor skjermen", 10, 900, 200, 20);
    Text* disabled = Label(*canvasObject, "uten graphic", 10, 130, 200, 20);
    disabled->SetEnabled(false);

    // A list viewport 100 high: the second row is half inside, the third below it.
    Image* viewport = Box(*canvasObject, "Viewport", 0, 200, 390, 100);
    viewport->Object().GetComponent<RectTransform>()->Pivot = {0, 1};
    viewport->Object().AddComponent<RectMask>();
    Label(viewport->Object(), "rad 1", 0, 0, 390, 40);
    Label(viewport->Object(), "rad 2", 0, 80, 390, 40);
    Label(viewport->Object(), "rad 3", 0, 140, 390, 40);

    // Under an opaque sheet drawn later: hidden; under a translucent veil: still read.
    Label(*canvasObject, "under arket", 10, 400, 200, 20);
    Label(*canvasObject, "under sløret", 10, 500, 200, 20);
    // The sheet covers 390 to 450 and so the whole label at 400 to 420. The veil covers 490 to 550
    // over the label at 500 to 520, but at half opacity.
    Image* sheet = Box(*canvasObject, "Sheet", 0, 390, 390, 60);
    sheet->Object().GetComponent<RectTransform>()->Pivot = {0, 1};
    Image* veil = Box(*canvasObject, "Veil", 0, 490, 390, 60);
    veil->Object().GetComponent<RectTransform>()->Pivot = {0, 1};
    veil->Color = {0, 0, 0, 0.5f};

    EXPECT_EQ(Seen(), (std::vector<std::string>{"Linbakken 15", "rad 1", "rad 2", "under sløret"}));
    const UiProbe probe(*world);
    // A part of the content is enough for a match: "bakken" finds "Linbakken 15".
    ASSERT_NE(probe.FindText("bakken"), nullptr);
    EXPECT_EQ(probe.FindText("bakken")->Color, glm::vec4(0.2f, 0.4f, 0.6f, 1));
    // The row runs from 80 to 120 below the viewport's top and the mask ends at 100, which leaves
    // 20 pixels at one pixel per unit.
    EXPECT_EQ(probe.FindText("rad 2")->Px.Size().y, 20) << "only the part inside the mask";
    EXPECT_EQ(probe.FindText("rad 3"), nullptr);
    // The argument limits how many texts are quoted; of the four seen, two are named and the other
    // two counted.
    EXPECT_EQ(probe.Describe(2), "\"Linbakken 15\", \"rad 1\", … (2 more)");

    // The sheet moved below the text (earlier in drawing order) no longer hides it.
    sheet->Object().GetTransform().SetSiblingIndex(0);
    EXPECT_NE(UiProbe(*world).FindText("under arket"), nullptr);
    // Scrolled into the viewport, the third row is read.
    viewport->Object()
        .GetTransform()
        .GetChild(2)
        ->Object()
        .GetComponent<RectTransform>()
        ->AnchoredPosition.y = -50;
    // The row is 40 high and now runs from 50 to 90 below the viewport's top, inside its 100.
    EXPECT_NE(UiProbe(*world).FindText("rad 3"), nullptr);
}

TEST_F(UiProbeTest, FindsTheButtonAFingerWouldReach) {
    MakeButton(*canvasObject, "Save", "Lagre", 20, 100);
    const TapSearch free = UiProbe(*world).Button("Lagre");
    ASSERT_TRUE(free) << free.Why;
    EXPECT_EQ(free.Target->Object->Name(), "Save");
    // The button starts at (20, 100) and measures 120 by 40, so its centre is (20 + 60, 100 + 20)
    // from the top-left. Subtracting from the height of 844 turns y upward.
    EXPECT_EQ(free.Target->Pixel, glm::vec2(80, 844 - 120)) << "its centre, in pixels with y up";

    // A panel over it takes the touch: the button can be seen through nothing, and cannot be tapped.
    Image* panel = Box(*canvasObject, "Panel", 0, 80, 390, 200);
    panel->Object().GetComponent<RectTransform>()->Pivot = {0, 1};
    // At this opacity the label can still be read, so the search gets as far as finding the button
    // and fails on the touch alone.
    panel->Color.a = 0.3f;
    const TapSearch covered = UiProbe(*world).Button("Lagre");
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.Why.find("covered by UI/Panel"), std::string::npos) << covered.Why;
    panel->RaycastTarget = false;
    EXPECT_TRUE(UiProbe(*world).Button("Lagre")) << "a graphic that takes no touch covers nothing";
    panel->RaycastTarget = true;

    // Of two with the same label the one that is reachable; of two reachable the topmost.
    MakeButton(*canvasObject, "SaveBelow", "Lagre", 20, 400);
    // The panel ends at 280, so the new button at 400 is clear of it, while "Save" at 100 stays
    // covered.
    EXPECT_EQ(UiProbe(*world).Button("Lagre").Target->Object->Name(), "SaveBelow");
    MakeButton(*canvasObject, "SaveLast", "Lagre", 200, 400);
    // The two reachable buttons lie side by side, x 20 to 140 and 200 to 320, and do not overlap.
    // The choice therefore falls to drawing order: the one created last wins.
    EXPECT_EQ(UiProbe(*world).Button("Lagre").Target->Object->Name(), "SaveLast");

    // Not interactable, a text on no button, or nothing at all: each says so.
    canvasObject->FindChild("SaveLast")->GetComponent<Button>()->Interactable = false;
    EXPECT_EQ(UiProbe(*world).Button("Lagre").Target->Object->Name(), "SaveBelow");
    canvasObject->FindChild("SaveBelow")->GetComponent<Button>()->Interactable = false;
    // None of the three can be tapped now, as "Save" is still under the panel. The reason given is
    // that of the topmost one.
    EXPECT_EQ(UiProbe(*world).Button("Lagre").Why, "UI/SaveLast is not interactable");
    Label(*canvasObject, "Overskrift", 10, 600, 200, 20);
    EXPECT_NE(UiProbe(*world).Button("Overskrift").Why.find("is a text on no button"), std::string::npos);
    EXPECT_EQ(UiProbe(*world).Button("Avbryt").Why, "no visible button or row reads \"Avbryt\"");

    // Without an event system that reads the pointer no touch reaches anything.
    canvasObject->FindChild("SaveLast")->GetComponent<Button>()->Interactable = true;
    // Confirms that the button is reachable again first, so that the failure below can come from
    // nothing but the removed input module.
    ASSERT_TRUE(UiProbe(*world).Button("Lagre"));
    world->Destroy(events->Object().GetComponent<PointerInputModule>());
    world->Step(1.0f / 60);
    EXPECT_EQ(UiProbe(*world).Button("Lagre").Why, "UI/SaveLast: no event system takes touches");
}

// The row's centre is (195, 130), inside the "Slett" button, which spans x 135 to 255 and y 110 to
// 150. A tap there would press the wrong control, so the point moves to the centre of the row's
// label: (10 + 50, 100 + 30), that is (60, 130). The target object is still the row.
TEST_F(UiProbeTest, ARowIsTappedAtItsTextWhenItsMiddleHoldsAnotherControl) {
    Image* row = Box(*canvasObject, "Row", 0, 100, 390, 60);
    row->Object().GetComponent<RectTransform>()->Pivot = {0, 1};
    int rowClicks = 0;
    row->Object().AddComponent<Button>()->OnClick.Add([&] { ++rowClicks; });
    Label(row->Object(), "Vegg A1", 10, 0, 100, 60);
    MakeButton(row->Object(), "Middle", "Slett", 135, 10, 120, 40);
    const TapSearch found = UiProbe(*world).Button("Vegg A1");
    ASSERT_TRUE(found) << found.Why;
    EXPECT_EQ(found.Target->Object, &row->Object());
    EXPECT_EQ(found.Target->Pixel, glm::vec2(60, 844 - 130));
}

// The two siblings named "Body" each hold an "Ok", and the inactive one comes first. A search that
// stopped at the first match by name would return the wrong object.
TEST_F(UiProbeTest, FindsObjectsByPathFromAnyDepth) {
    GameObject* a = canvasObject->CreateChild("Sheet");
    GameObject* hidden = a->CreateChild("Body");
    hidden->SetActive(false);
    hidden->CreateChild("Ok");
    GameObject* shown = a->CreateChild("Body");
    GameObject* ok = shown->CreateChild("Ok");
    EXPECT_EQ(UiProbe::Find(*world, "Sheet/Body/Ok"), ok) << "an active one wins over an inactive one";
    EXPECT_EQ(UiProbe::Find(*world, "UI/Sheet/Body/Ok"), ok) << "from the root too";
    EXPECT_EQ(UiProbe::Find(*world, "Body/Ok"), ok);
    EXPECT_EQ(UiProbe::Find(*world, "Sheet/Ok"), nullptr) << "parents must be the named ones";
    // An empty name between two slashes is not skipped; it makes the path match nothing.
    EXPECT_EQ(UiProbe::Find(*world, "Sheet//Ok"), nullptr);
    EXPECT_EQ(UiProbe::PathOf(*ok), "UI/Sheet/Body/Ok");
    shown->SetActive(false);
    EXPECT_EQ(UiProbe::Find(*world, "Sheet/Body/Ok"), hidden->FindChild("Ok"))
        << "else the first inactive one";
    // Find returns an inactive object, but Path refuses to tap it and says why, with a different
    // reason than for a path that leads nowhere.
    EXPECT_EQ(UiProbe(*world).Path("Sheet/Body/Ok").Why, "Sheet/Body/Ok is switched off");
    EXPECT_EQ(UiProbe(*world).Path("Sheet/Nope").Why, "no object at Sheet/Nope");

    // A label's path taps the button it sits on.
    MakeButton(*canvasObject, "Save", "Lagre", 20, 100);
    const TapSearch label = UiProbe(*world).Path("Save/Label");
    ASSERT_TRUE(label) << label.Why;
    // The target is the object the path names, the label, whereas a search with Button() reports
    // the button itself.
    EXPECT_EQ(label.Target->Object->Name(), "Label");
}

// Twice the reference size gives two pixels per unit, so the centre at (80, 120) from the top-left
// becomes (160, 1448) with y up. No frame is stepped after the resize, so the probe has to work
// from the current screen size.
TEST_F(UiProbeTest, TapPointsScaleWithTheScreen) {
    platform.Screen.Width = 390 * 2;
    platform.Screen.Height = 844 * 2;
    MakeButton(*canvasObject, "Save", "Lagre", 20, 100);
    const TapSearch found = UiProbe(*world).Button("Lagre");
    ASSERT_TRUE(found) << found.Why;
    EXPECT_EQ(found.Target->Pixel, glm::vec2(160, 2 * (844 - 120)));
}

}  // namespace
}  // namespace tommerly::engine
