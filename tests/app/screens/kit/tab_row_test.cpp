/*
 * Checks a row of six tabs by tapping at computed positions and reading back colours, font styles
 * and the selected index. The fixture builds the row, listens to Tapped and then selects the first
 * tab in code, so the recorded list shows that only taps on a new, visible tab are reported. The
 * row starts 56 below the top of the canvas and is 44 high, with each tab 65 wide.
 */
#include "app/screens/kit/tab_row.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/screens/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

namespace tommerly::app {
namespace {

class TabRowTest : public engine::testing::UiFixture {
  protected:
    TabRowTest() {
        row = TabRow::Build(Kit::Of(*canvasObject), *canvasObject, "Tabs", Place::Across(56, 44),
                            {"Kontroll", "Sjekk", "Avvik", "Tilvalg", "KS", "Priser"});
        // Listening starts before the first Select, otherwise the check that choosing in code
        // raises nothing would prove nothing.
        row->Tapped.Add([this](size_t i) { tapped.push_back(i); });
        row->Select(0);
    }
    void TapTab(size_t i) {
        // Near the middle of the tab: index 2 gives x = 162, between its edges 130 and 195. The y
        // of 78 is 56 plus half of 44.
        const float x = 65 * float(i) + 32;
        Tap(x, 78, x, 78);
    }
    void ExpectChosen(size_t chosen) {
        for (size_t i = 0; i < row->Count(); ++i) {
            const engine::Text* l = row->Label(i);
            EXPECT_EQ(l->Color, i == chosen ? palette::Ink : palette::CameraDim) << i;
            EXPECT_EQ(l->Style, i == chosen ? engine::FontStyle::Bold : engine::FontStyle::Normal) << i;
        }
        EXPECT_EQ(row->Selected(), chosen);
    }
    TabRow* row = nullptr;
    std::vector<size_t> tapped;
};

TEST_F(TabRowTest, SixEqualTabsOneChosenAtATime) {
    for (size_t i = 0; i < 6; ++i) {
        const engine::UiRect r = row->Tab(i)->GetComponent<engine::RectTransform>()->CanvasRect();
        // Canvas rectangles have y pointing up on an 844 high canvas, so the row from 56 to 100
        // below the top spans y 744 to 788.
        EXPECT_EQ(r, engine::UiRect({65 * float(i), 844 - 100}, {65 * float(i + 1), 844 - 56})) << i;
    }
    EXPECT_EQ(row->Tab(1)->Name(), "TabSjekk");
    EXPECT_EQ(row->Label(5)->Content, "Priser");
    EXPECT_EQ(row->Label(5)->FontSize, 12);
    ExpectChosen(0);
    EXPECT_TRUE(tapped.empty()) << "choosing in code raises nothing";

    TapTab(2);
    EXPECT_EQ(tapped, (std::vector<size_t>{2}));
    ExpectChosen(2);
    TapTab(2);
    EXPECT_EQ(tapped.size(), 1u) << "the chosen tab again changes nothing";

    // A hidden tab leaves its place empty; the others stay where they were.
    row->SetVisible(1, false);
    TapTab(1);
    EXPECT_EQ(tapped.size(), 1u);
    EXPECT_FALSE(row->IsVisible(1));
    TapTab(4);
    EXPECT_EQ(tapped, (std::vector<size_t>{2, 4}));
    ExpectChosen(4);
    row->Select(0);
    ExpectChosen(0);
}

}  // namespace
}  // namespace tommerly::app
