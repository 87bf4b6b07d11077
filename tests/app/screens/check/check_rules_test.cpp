// The check screen's small rules, one table each: number texts, the log panel's lines, the stall watcher, the
// uncertainty line, the placement bar's buttons and the card's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/check/check_number_format.h"
#include "app/screens/check/element_card_text.h"
#include "app/screens/check/log_lines.h"
#include "app/screens/check/place_bar_buttons.h"
#include "app/screens/check/stall_watcher.h"
#include "app/screens/check/uncertainty_line.h"
#include "core/checking/tolerances.h"
#include "core/common/device_culture.h"

namespace tommerly::app {
namespace {

using engine::LogLevel;
using Step = PlacementFlow::Step;

// Float and Double both write at most one decimal and drop it when it is zero, but they part at a
// tie. Float rounds the half away from zero, Double to the even digit: 0.25 gives 0,3 and 0,2.
// Large numbers keep all their digits, without grouping.
TEST(CheckNumberFormat, WritesEveryNumberWithADecimalComma) {
    struct Case {
        double v;
        std::string floatText, doubleText;
    };
    const Case cases[] = {
        {10, "10", "10"},
        {2.5, "2,5", "2,5"},
        {0.05, "0,1", "0"},
        {0.25, "0,3", "0,2"},
        {47.5, "47,5", "47,5"},
        {47.25, "47,3", "47,2"},
        {1190, "1190", "1190"},
        {1000001, "1000001", "1000001"},
        {-3.45, "\u22123,5", "-3,4"},  // the device's minus for what the user reads
    };
    // These marks are shared state that outlives the loop, hence the Reset after it. The minus set
    // here shows only in Float; Double writes a plain hyphen, as the -3.45 row shows.
    core::DeviceCulture::Set(",", "\u2212");
    for (const Case& c : cases) {
        EXPECT_EQ(CheckNumberFormat::Float(c.v), c.floatText) << c.v;
        EXPECT_EQ(CheckNumberFormat::Double(c.v), c.doubleText) << c.v;
    }
    core::DeviceCulture::Reset();
    EXPECT_EQ(CheckNumberFormat::Float(2.5), "2,5") << "a comma whatever the device's mark";
    EXPECT_EQ(CheckNumberFormat::Money(core::Decimal(12652)), "12\u00A0652 kr");
}

// Empty, unreadable and out-of-range input gives no value rather than 0, so an empty field can't
// pass for a measurement of zero. A second decimal mark makes the text unreadable, and 1e999 is
// more than a double can hold.
TEST(CheckNumberFormat, ReadsWhatIsTypedWithACommaOrAPoint) {
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2400,5", 2400.5},      {"2400.5", 2400.5},    {" 12 ", 12.0},          {"-3,5", -3.5},
        {"1e3", 1000.0},         {",5", 0.5},           {"", std::nullopt},      {"abc", std::nullopt},
        {"1,2,3", std::nullopt}, {"NaN", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNumberFormat::ReadTyped(c.typed), c.value) << c.typed;
}

TEST(LogLines, KeepTheLast26UntaggedAndMarkedAndOnlyErrorsOpenThePanel) {
    LogLines lines;
    for (int i = 1; i <= 26; ++i)
        EXPECT_FALSE(lines.Add("[Tommerly] linje " + std::to_string(i), "", LogLevel::Info));
    EXPECT_EQ(lines.Count(), 26u);
    EXPECT_TRUE(lines.Text().starts_with("   linje 1\n"));
    // The 27th pushes out the first.
    EXPECT_FALSE(lines.Add("[Tommerly] linje 27", "", LogLevel::Info));
    EXPECT_EQ(lines.Count(), 26u);
    EXPECT_TRUE(lines.Text().starts_with("   linje 2\n"));
    EXPECT_TRUE(lines.Text().ends_with("\n   linje 27"));

    struct Case {
        const char* message;
        const char* stack;
        LogLevel level;
        bool opens;
        std::string entry;
    };
    // An entry starts with three characters that tell its level; errors and exceptions share one
    // mark. The app's own tag is removed in mid-message too, while another tag such as
    // [plassering] stays. Of a stack only the first line is kept, indented under the message.
    const Case cases[] = {
        {"[Tommerly] load: klar", "", LogLevel::Info, false, "   load: klar"},
        {"[Tommerly] refused a write: not on a project", "", LogLevel::Warning, false,
         " ? refused a write: not on a project"},
        {"[Tommerly] Fikk ikke lest model.glb: [Tommerly] borte", "", LogLevel::Error, true,
         "!! Fikk ikke lest model.glb: borte"},
        {"boom", "at Load()\nat Main()", LogLevel::Exception, true, "!! boom\n      at Load()"},
        {"[plassering] punkt", "", LogLevel::Info, false, "   [plassering] punkt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines.Add(c.message, c.stack, c.level), c.opens) << c.message;
        EXPECT_TRUE(lines.Text().ends_with(c.entry)) << c.message;
    }
}

TEST(LogLines, CutAnEntryAt300CharactersNeverInsideOne) {
    const std::string ascii(400, 'x');
    // The level mark counts towards the limit, so 3 + 297 letters fit. Below, 3 + 296 + 1 = 300
    // leaves no room for the clef, and 3 + 295 + 2 = 300 takes the clef and drops the y.
    EXPECT_EQ(LogLines::Entry(ascii, "", LogLevel::Info), "   " + std::string(297, 'x'));
    // "æ" is one UTF-16 unit in two bytes; "𝄞" two units in four bytes: the one that would straddle goes.
    std::string wide = std::string(296, 'x') + "\u00E6" + "\U0001D11E";
    EXPECT_EQ(LogLines::Entry(wide, "", LogLevel::Info), "   " + std::string(296, 'x') + "\u00E6");
    wide = std::string(295, 'x') + "\U0001D11E" + "y";
    EXPECT_EQ(LogLines::Entry(wide, "", LogLevel::Info), "   " + std::string(295, 'x') + "\U0001D11E");
}

TEST(StallWatcher, OpensAfterEightUnattendedSecondsAndNeverAgainOnceDismissed) {
    struct Frame {
        const char* what;
        StallWatcher::Frame f;
        int times;
        bool opensOnLast;
        float waitingAfter;
    };
    StallWatcher w;
    // One second per tick, so ticks and seconds are the same number. The other frames copy this
    // one and change a single field.
    const StallWatcher::Frame up{1.0f, false, true, true, false};
    StallWatcher::Frame covered = up;
    covered.Covered = true;
    StallWatcher::Frame logOpen = up;
    logOpen.LogOpen = true;
    StallWatcher::Frame placed = up;
    placed.NotReady = false;
    StallWatcher::Frame gone = up;
    gone.LaunchShowing = false;
    // The rows share one watcher, so each starts from the clock the row before left. A covered
    // screen or a missing launch card sets it to 0; an open log or a step past NotReady only halts
    // it, so it stands at 9 through ten frames.
    const Frame frames[] = {
        {"seven seconds up", up, 7, false, 7},
        {"covered: the clock goes back", covered, 1, false, 0},
        {"eight seconds is not more than eight", up, 8, false, 8},
        {"the ninth opens it", up, 1, true, 9},
        {"while the log is open nothing counts", logOpen, 5, false, 9},
        {"out of NotReady nothing counts", placed, 5, false, 9},
        {"the launch card gone: back to 0", gone, 1, false, 0},
    };
    for (const Frame& fr : frames) {
        bool opened = false;
        for (int i = 0; i < fr.times; ++i)
            opened = w.Tick(fr.f);
        EXPECT_EQ(opened, fr.opensOnLast) << fr.what;
        EXPECT_FLOAT_EQ(w.Waiting(), fr.waitingAfter) << fr.what;
    }
    w.Restart();
    EXPECT_EQ(w.Waiting(), 0);
    // Dismissal turns the counting off instead of only setting it back: after a hundred more
    // seconds the clock is still at 0.
    w.Dismissed();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(w.Tick(up)) << "dismissed, second " << i;
    EXPECT_EQ(w.Waiting(), 0);
}

TEST(UncertaintyLine, IsTooLargeAboveSixtyMillimetres) {
    struct Case {
        float mm;
        std::string text;
        bool tooLarge;
    };
    const Case cases[] = {
        {-1, "ikke plassert", false}, {0, "\u00B10 mm", false}, {12.4f, "\u00B112 mm", false},
        {60, "\u00B160 mm", false},   {60.5f, "", true},        {152, "\u00B1152 mm", true},
    };
    for (const Case& c : cases) {
        const UncertaintyLine l = UncertaintyLine::For(c.mm);
        if (!c.text.empty()) {
            EXPECT_EQ(l.Text, c.text) << c.mm;
        }
        EXPECT_EQ(l.TooLarge, c.tooLarge) << c.mm;
    }
}

TEST(PlaceBarButtons, AimAgainOnlyInTheCornerStepsWithAPointWaiting) {
    struct Case {
        Step step;
        bool visible, pending;
        PlaceBarButtons b;  // bar, action, aim again, flip, restart
    };
    // A waiting point in a visible corner step swaps restart for aim again. Hiding the bar brings
    // restart back and leaves the action flag on. Once placed, a waiting point changes nothing.
    const Case cases[] = {
        {Step::NotReady, true, false, {false, false, false, false, true}},
        {Step::FirstCorner, true, false, {true, true, false, false, true}},
        {Step::FirstCorner, true, true, {true, true, true, false, false}},
        {Step::SecondCorner, true, true, {true, true, true, false, false}},
        {Step::SecondCorner, false, true, {false, true, false, false, true}},
        {Step::Placed, true, false, {true, false, false, true, true}},
        {Step::Placed, true, true, {true, false, false, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceBarButtons::For(c.step, c.visible, c.pending), c.b)
            << int(c.step) << " visible " << c.visible << " pending " << c.pending;
}

TEST(ElementCardText, TitleSizeAndFactsOfAnElement) {
    core::Element wall;
    wall.Kind = "wall";
    wall.LabelNo = "Yttervegg 14, nord";
    wall.DimsMm = std::vector<double>{5000, 2500, 252};
    wall.Spec = core::Spec{};
    wall.Spec->Family = "Yttervegg";
    core::Element box;
    box.LabelNo = "Kasse";
    box.DimsMm = std::vector<double>{800, 300, 1200.04};
    core::Element bare;

    // The spec's family goes before the element's own label; with neither, the title is empty.
    EXPECT_EQ(ElementCardText::Title(wall), "Yttervegg");
    EXPECT_EQ(ElementCardText::Title(box), "Kasse");
    EXPECT_EQ(ElementCardText::Title(bare), "");

    struct Case {
        const core::Element* e;
        std::optional<double> w, h;
        std::string size;
    };
    // A stated size counts only when width and height are both there. Otherwise the two largest
    // model dimensions are shown, largest first: 800, 300 and 1200.04 give 1200 × 800. Without
    // dimensions there is only a dash.
    const Case cases[] = {
        {&wall, 5000, 2500, "5000 \u00D7 2500"},
        {&wall, 1190.25, 47.25, "1190,2 \u00D7 47,2"},
        {&wall, 9892, std::nullopt, "5000 \u00D7 2500"},  // no height stated: the model's two largest
        {&box, std::nullopt, std::nullopt, "1200 \u00D7 800"},
        {&bare, std::nullopt, std::nullopt, "\u2014"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElementCardText::SizeLine(*c.e, c.w, c.h), c.size) << c.size;
    core::Element one;
    one.DimsMm = std::vector<double>{450};
    EXPECT_EQ(ElementCardText::SizeLine(one, std::nullopt, std::nullopt), "450");

    const core::Tol* plumb = core::Tolerances::Get("lodd");
    ASSERT_TRUE(plumb);
    // The expected text takes its numbers from the tolerance itself, so this checks the layout of
    // the line and not the values in the table.
    EXPECT_EQ(ElementCardText::FactsLine("fra leverandør", plumb),
              "fra leverandør · toleranse ±" + CheckNumberFormat::Double(plumb->PlusMinusMm) + " mm · " +
                  plumb->HowNo);
    EXPECT_EQ(ElementCardText::FactsLine(std::nullopt, nullptr), "målt i modellen");
    EXPECT_EQ(ElementCardText::PriceLine(nullptr, &wall, {"x"}), "");
}

}  // namespace
}  // namespace tommerly::app
