#include "app/support/screen_harness.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace tommerly::testing {
namespace {

using engine::GameObject;

// Switches its object's child "Later" on after `Frames` frames, and off again `Off` frames after that.
class ShowLater : public engine::Component {
  public:
    // Counted in this component's own updates. A negative Off leaves the child on for good.
    int Frames = 30;
    int Off = -1;

  protected:
    void Update() override {
        // Raised before the comparison, so the first update is number 1 and a Frames of 0 would
        // never match.
        ++_seen;
        if (GameObject* later = Object().FindChild("Later")) {
            if (_seen == Frames) later->SetActive(true);
            if (Off >= 0 && _seen == Frames + Off) later->SetActive(false);
        }
    }

  private:
    int _seen = 0;
};

// Counts the frames in which the back key went down.
class BackCounter : public engine::Component {
  public:
    int Backs = 0;

  protected:
    // The key test is true only in the frame the key goes down, and adds 1 then and 0 otherwise.
    void Update() override { Backs += GetPlatform().Input.GetKeyDown(engine::Key::Escape); }
};

// A small screen built in the test: a canvas with its event system, a "Lagre" button, a number field and a
// status line.
class ScreenHarnessTest : public ::testing::Test {
  protected:
    ScreenHarnessTest() {
        canvas = screen.World->CreateObject("UI");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        GameObject* es = canvas->CreateChild("EventSystem");
        // Touches reach the button and the field through this event system and its input module,
        // together with the raycaster on the canvas.
        es->AddComponent<engine::EventSystem>();
        es->AddComponent<engine::PointerInputModule>();

        GameObject* save = Rect(*canvas, "Save", 20, 100, 160, 48);
        save->AddComponent<engine::Image>();
        Label(*save, "Lagre");
        // `status` is still null at this point; the handler reads it at the click, after the
        // constructor has set it.
        save->AddComponent<engine::Button>()->OnClick.Add([this] {
            ++saves;
            status->Content = "Lagret " + std::to_string(saves);
        });

        GameObject* field = Rect(*canvas, "Measured", 20, 200, 200, 48);
        field->AddComponent<engine::Image>();
        auto* input = field->AddComponent<engine::InputField>();
        input->ContentType = engine::InputContentType::DecimalNumber;
        input->TextComponent = Label(*field, "");
        // Two labels lie on top of each other in the field, the typed text and the "mm" that shows
        // while it is empty. Tests tap the field by the "mm".
        input->Placeholder = Label(*field, "mm");
        input->OnValueChanged.Add([this](const std::string& v) { values.push_back(v); });
        measured = input;

        status = Label(*Rect(*canvas, "Status", 20, 300, 350, 30), "Klar");
        status->Color = {0.2f, 0.8f, 0.4f, 1};
        // Runs one frame, so a test starts on a screen that has been updated once.
        screen.Step();
    }

    // Takes x and y from the parent's top-left corner with y downwards. The anchor is that corner
    // and UI y runs upwards, so y is negated: the button at y 100 gets -100 and reaches from 100
    // to 148 below the top.
    GameObject* Rect(GameObject& parent, const std::string& name, float x, float y, float w, float h) {
        GameObject* o = parent.CreateChild(name);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->AnchorAt({0, 1});
        rt->Pivot = {0, 1};
        rt->AnchoredPosition = {x, -y};
        rt->SizeDelta = {w, h};
        return o;
    }
    engine::Text* Label(GameObject& parent, const std::string& content) {
        GameObject* o = parent.CreateChild("Label");
        // Fills the parent, so the middle of a label is also the middle of its button.
        o->AddComponent<engine::RectTransform>()->Stretch();
        auto* t = o->AddComponent<engine::Text>();
        t->Content = content;
        return t;
    }

    ScreenHarness screen;
    GameObject* canvas = nullptr;
    engine::Text* status = nullptr;
    engine::InputField* measured = nullptr;
    int saves = 0;
    std::vector<std::string> values;
};

TEST_F(ScreenHarnessTest, ATapClicksOnceAndACoveredButtonIsNotTapped) {
    ASSERT_TRUE(screen.Tap("Lagre"));
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(screen.Expect("Lagret 1"));
    EXPECT_EQ(screen.ColourOf("Lagret"), glm::vec4(0.2f, 0.8f, 0.4f, 1));

    // A sheet over the button: the tap waits its 120 frames, fails, and says what covers it and what shows.
    GameObject* sheet = Rect(*canvas, "Sheet", 0, 80, 390, 100);
    sheet->AddComponent<engine::Image>()->Color = {0, 0, 0, 0.4f};
    const auto covered = screen.Tap("Lagre");
    EXPECT_FALSE(covered);
    EXPECT_EQ(saves, 1);
    const std::string why = covered.message();
    EXPECT_NE(why.find("line 0 (tap Lagre): UI/Save: covered by UI/Sheet (waited 120 frames and 10 s)"),
              std::string::npos)
        << why;
    EXPECT_NE(why.find("on screen: \"Lagre\", \"mm\", \"Lagret 1\""), std::string::npos) << why;

    // By path, the same.
    EXPECT_FALSE(screen.TapPath("UI/Save"));
    sheet->SetActive(false);
    EXPECT_TRUE(screen.TapPath("UI/Save"));
    EXPECT_EQ(saves, 2);
}

TEST_F(ScreenHarnessTest, TypingGoesToTheFocusedFieldOneCharacterAtATime) {
    EXPECT_FALSE(screen.Type("12")) << "nothing has the focus yet";
    ASSERT_TRUE(screen.Tap("mm")) << "the placeholder is the field's label";
    ASSERT_TRUE(measured->IsFocused());
    ASSERT_TRUE(screen.Type("2400,5"));
    // One change per character. The decimal comma is accepted and raises a change of its own, so
    // "2400," is among the values.
    EXPECT_EQ(values, (std::vector<std::string>{"2", "24", "240", "2400", "2400,", "2400,5"}));
    EXPECT_TRUE(screen.Shows("2400,5"));
    EXPECT_FALSE(screen.Shows("mm")) << "the placeholder goes once there is text";

    values.clear();
    ASSERT_TRUE(screen.Clear());
    // Clear removes characters from the end one at a time and so passes through the shorter values
    // down to the empty text.
    EXPECT_EQ(values, (std::vector<std::string>{"2400,", "2400", "240", "24", "2", ""}));
    EXPECT_EQ(measured->GetText(), "");
    EXPECT_TRUE(screen.Expect("mm"));

    // A decimal field drops what a decimal keyboard cannot type, as it does for a finger.
    ASSERT_TRUE(screen.Type("1a,5"));
    // The "a" is dropped and the typing goes on, so the characters after it still arrive.
    EXPECT_EQ(measured->GetText(), "1,5");
}

TEST_F(ScreenHarnessTest, ExpectWaitsForTheScreenAndNamesWhatWasThereWhenItFails) {
    auto* later = canvas->AddComponent<ShowLater>();
    later->Frames = 60;
    later->Off = 30;
    Label(*Rect(*canvas, "Later", 20, 400, 300, 30), "Godkjent lagret");
    canvas->FindChild("Later")->SetActive(false);

    EXPECT_TRUE(screen.Expect("Godkjent lagret")) << "it shows after 60 of the 120 frames";
    EXPECT_TRUE(screen.ExpectNot("Godkjent lagret")) << "and goes 30 frames later";
    const auto never = screen.Expect("Avvik lagret");
    ASSERT_FALSE(never);
    EXPECT_EQ(
        std::string(never.message()),
        "line 0 (expect Avvik lagret): no visible text contains \"Avvik lagret\" within 120 frames and 10 s; "
        "on screen: \"Lagre\", \"mm\", \"Klar\"");
    const auto stays = screen.ExpectNot("Kla");
    ASSERT_FALSE(stays);
    EXPECT_EQ(std::string(stays.message()),
              "line 0 (expect-not Kla): \"Kla\" still on screen within 120 frames and 10 s, in \"Klar\" "
              "(UI/Status/Label)");
}

TEST_F(ScreenHarnessTest, AScriptEndsWithExitCodeThreeAtTheLineThatFailed) {
    const ScriptRun passed = screen.RunScript("tap Lagre\nexpect Lagret 1\n# a comment\nback\n");
    EXPECT_EQ(passed.ExitCode, 0) << passed.Failure;

    const ScriptRun failed = screen.RunScript(R"(tap Lagre
expect "Lagret 2"   # the second save
expect Lagret 3
tap Lagre
)");
    EXPECT_EQ(failed.ExitCode, engine::ScriptRunner::FailedExitCode);
    EXPECT_EQ(failed.Failure,
              "line 3 (expect Lagret 3): no visible text contains \"Lagret 3\" within 120 frames and 10 s; "
              "on screen: "
              "\"Lagre\", \"mm\", \"Lagret 2\"");
    EXPECT_EQ(saves, 2) << "the line after the failure never ran";

    const ScriptRun cut = screen.RunScript("wait 50\nexpect Lagre", 10);
    EXPECT_EQ(cut.ExitCode, engine::ScriptRunner::FailedExitCode);
    EXPECT_EQ(cut.Failure, "line 1 (wait 50): the run ended before this line was done");

    EXPECT_EQ(screen.RunScript("tap\n").Failure, "line 1: tap needs a label, or path A/B/C");
    EXPECT_EQ(screen.RunScript("shot a/b\n").Failure,
              "line 1: shot needs a plain file name (letters, digits, - _ .), not \"a/b\"");
    EXPECT_EQ(screen.RunScript("shot bilde\n").Failure,
              "line 1: shot needs drawn frames, and this run draws none");
    EXPECT_EQ(screen.RunScript("clear now\n").Failure, "line 1: clear takes nothing after it");
    EXPECT_EQ(screen.RunScript("type \"12\n").Failure, "line 1: the text has no closing \"");
}

TEST_F(ScreenHarnessTest, BackIsTheEscapeKeyForOneFrame) {
    auto* counter = canvas->AddComponent<BackCounter>();
    ASSERT_TRUE(screen.Back());
    // Steps on after the press, so a key that was pressed again or repeated would raise the count
    // above 1.
    screen.Step(3);
    EXPECT_EQ(counter->Backs, 1);
}

TEST_F(ScreenHarnessTest, ScrollBringsWhatIsBelowTheFoldIntoViewAndBackOut) {
    // A page over the whole screen, 2000 high, with a button 1500 down it.
    GameObject* page = Rect(*canvas, "Page", 0, 0, 390, 844);
    // Invisible, but it gives the page a graphic of its own over the whole screen for the pointer
    // to hit.
    page->AddComponent<engine::Image>()->Color = {0, 0, 0, 0};
    GameObject* content = Rect(*page, "Content", 0, 0, 390, 2000);
    auto* scroll = page->AddComponent<engine::ScrollRect>();
    scroll->Content = content->GetComponent<engine::RectTransform>();
    // Without inertia the content stops where the notches leave it, so the distances below are
    // exact.
    scroll->Inertia = false;
    GameObject* low = Rect(*content, "Low", 20, 1500, 160, 48);
    low->AddComponent<engine::Image>();
    Label(*low, "Nederst");
    int pressed = 0;
    low->AddComponent<engine::Button>()->OnClick.Add([&] { ++pressed; });
    screen.Step();
    ASSERT_FALSE(screen.Shows("Nederst")) << "below the fold";

    // 40 notches of 20 units bring it 800 units up the screen, where a finger reaches it.
    const ScriptRun down = screen.RunScript("scroll 40\nexpect Nederst\ntap Nederst\n");
    EXPECT_EQ(down.ExitCode, 0) << down.Failure;
    // 1500 - 800 = 700, so the button lies from 700 to 748 on a screen 844 high and can be tapped.
    EXPECT_EQ(pressed, 1);
    // A negative count scrolls the other way by the same 800 units, which puts the button back at
    // 1500, out of sight.
    EXPECT_EQ(screen.RunScript("scroll -40\nexpect-not Nederst\n").ExitCode, 0);

    // A missing number has its own message; a fraction and 0 share one that quotes what was
    // written.
    EXPECT_EQ(screen.RunScript("scroll\n").Failure, "line 1: scroll needs a number of notches");
    EXPECT_EQ(screen.RunScript("scroll 1.5\n").Failure,
              "line 1: scroll needs a whole number of notches other than 0, not \"1.5\"");
    EXPECT_EQ(screen.RunScript("scroll 0\n").Failure,
              "line 1: scroll needs a whole number of notches other than 0, not \"0\"");
}

}  // namespace
}  // namespace tommerly::testing
