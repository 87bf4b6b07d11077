/*
 * Checks the generated demo house through its parsed element list: names, storeys, footprint,
 * member spacing and quantities, compared with the plan in LinbakkenHouse. That list is generated
 * on first use and shared by the tests that read it. The remaining tests cover wall panels that
 * must be refused, byte-for-byte repeatability, the ids, nodes and offsets of a row of houses, and
 * writing and reading the file pair on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "tools/house_gen/house_files.h"
#include "tools/house_gen/house_generator.h"
#include "tools/house_gen/house_row.h"
#include "tools/house_gen/linbakken_house.h"
#include "tools/house_gen/wall_panel.h"

namespace tommerly::house_gen {
namespace {

using Json = nlohmann::json;

// The static lives for the whole run and is handed out as const, so no test can alter what another
// one sees.
const Json& DemoRecords() {
    static const Json records = Json::parse(HouseGenerator::Generate(0).ElementsJson);
    return records;
}

double Centre(const Json& e, int axis) {
    return e["centre_mm"][axis].get<double>();
}

// The wall number as the scope ladder reads it: none without "vegg" in the name, else the first whole number
// after the piece starting with "vegg".
std::optional<int> WallNumberIn(const std::string& name) {
    std::vector<std::string> pieces;
    std::string piece;
    // The extra "_" closes the last piece, which would otherwise never be pushed.
    for (char c : name + "_") {
        if (c == '_') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // Joining with spaces keeps "vegg" from being found across a piece boundary, as in "ve_gg".
    std::string lower;
    for (const auto& p : pieces)
        lower += p + " ";
    if (lower.find("vegg") == std::string::npos) return std::nullopt;
    const auto vegg =
        std::find_if(pieces.begin(), pieces.end(), [](const auto& p) { return p.rfind("vegg", 0) == 0; });
    // "Vegg_03_Vindu_1" gives 3, because the scan starts right after the vegg piece and stops at
    // the first number. When "vegg" sits inside a piece but starts none, as in "yttervegg_4", the
    // scan begins at the first piece and still gives 4.
    for (auto it = vegg == pieces.end() ? pieces.begin() : vegg + 1; it != pieces.end(); ++it) {
        // all_of is true for an empty piece, which "a__b" produces, and std::stoi would throw on
        // it.
        if (!it->empty() && std::all_of(it->begin(), it->end(), ::isdigit)) return std::stoi(*it);
    }
    return std::nullopt;
}

// Walls and their openings carry the panel number in their names, trusses and roofs none; every storey-2
// element sits where the app's height rule puts it in the second storey, every storey-1 wall and opening in
// the first.
TEST(LinbakkenHouse, NamesAndHeightsTellWallAndStorey) {
    // Keyed by panel number, so a number used twice would leave the map smaller than the count of
    // wall elements and fail the comparison at the end.
    std::map<int, int> storeyOfWall;
    for (const auto& plan : LinbakkenHouse::Walls())
        storeyOfWall[plan.Number] = plan.Storey;
    double lowest = 1e300;
    double highest = -1e300;
    // The range of centres must be complete before a storey can be judged, hence a first pass over
    // all kinds, trusses and roofs included.
    for (const auto& e : DemoRecords()) {
        lowest = std::min(lowest, Centre(e, 1));
        highest = std::max(highest, Centre(e, 1));
    }
    int walls = 0;
    int openings = 0;
    for (const auto& e : DemoRecords()) {
        const std::string kind = e["kind"];
        const std::string name = e["name"];
        const auto number = WallNumberIn(name);
        if (kind != "wall" && kind != "opening") {
            EXPECT_FALSE(number.has_value()) << name;
            continue;
        }
        ASSERT_TRUE(number.has_value()) << name;
        // Tested before the lookup below, since operator[] would quietly add an unknown number as
        // storey 0.
        ASSERT_TRUE(storeyOfWall.contains(*number)) << name;
        // The cut lies 45 % up the range of centres. With centres from 100 to 6100 mm it is 2700
        // mm above the lowest, so a centre at 2700 is storey 1 and one at 2900 is storey 2.
        const int storey = Centre(e, 1) - lowest < 0.45 * (highest - lowest) ? 1 : 2;
        EXPECT_EQ(storey, storeyOfWall[*number]) << name << " at " << Centre(e, 1) << " mm";
        (kind == "wall" ? walls : openings) += 1;
    }
    size_t planned = 0;
    for (const auto& plan : LinbakkenHouse::Walls())
        planned += plan.Openings.size();
    EXPECT_EQ(walls, static_cast<int>(storeyOfWall.size()));
    EXPECT_EQ(openings, static_cast<int>(planned));
}

// The rectangle spanned by the wall centres, at floor level, is the placement baseline: it must cover the
// footprint less half a wall each side.
TEST(LinbakkenHouse, WallCentresSpanTheFootprint) {
    // The first wall replaces these extreme start values; with no walls in the list they would
    // stay and fail the checks below.
    double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300, floorY = 1e300;
    for (const auto& e : DemoRecords()) {
        if (e["kind"] != "wall") continue;
        minX = std::min(minX, Centre(e, 0));
        maxX = std::max(maxX, Centre(e, 0));
        minZ = std::min(minZ, Centre(e, 2));
        maxZ = std::max(maxZ, Centre(e, 2));
        floorY = std::min(floorY, e["min_mm"][1].get<double>());
    }
    const double halfWall = WallPanel::ExteriorThicknessMm / 2;
    EXPECT_NEAR(minX, halfWall, 1e-3);
    EXPECT_NEAR(maxX, LinbakkenHouse::LengthMm - halfWall, 1e-3);
    EXPECT_NEAR(minZ, halfWall, 1e-3);
    EXPECT_NEAR(maxZ, LinbakkenHouse::DepthMm - halfWall, 1e-3);
    EXPECT_NEAR(floorY, 0, 1e-3);
}

// Trusses (gable trusses included) and the joists across the depth stand at most c/c 600 from end to end.
TEST(LinbakkenHouse, MembersStandAtMostCc600Apart) {
    for (const char* family : {"Takstol", "Bjelkelag"}) {
        std::vector<double> xs;
        for (const auto& e : DemoRecords()) {
            // A joist element with cc 0 is a rim and has no spacing to keep, so its centre must
            // stay out of the sorted gaps.
            const bool rim = e["spec"]["family"] == "Bjelkelag" && e["spec"]["cc"] == 0;
            if (e["spec"]["family"] == family && !rim) xs.push_back(Centre(e, 0));
        }
        std::sort(xs.begin(), xs.end());
        // Guards front() and back(), which are undefined on an empty vector, and keeps a renamed
        // family from passing with nothing to compare.
        ASSERT_GT(xs.size(), 10u) << family;
        EXPECT_LT(xs.front(), 200.0) << family;
        EXPECT_GT(xs.back(), LinbakkenHouse::LengthMm - 200.0) << family;
        for (size_t i = 1; i < xs.size(); ++i) {
            EXPECT_LE(xs[i] - xs[i - 1], 600.0 + 1e-6) << family << " at " << xs[i];
        }
    }
}

// What the price estimate reads: windows and doors by family, wall area from the stated sizes.
TEST(LinbakkenHouse, QuantitiesMatchThePlan) {
    int windows = 0;
    int doors = 0;
    double wallArea = 0;
    double roofArea = 0;
    for (const auto& e : DemoRecords()) {
        // Whatever is not "Vindu" counts as a door, so a misspelt window family puts both tallies
        // out.
        if (e["kind"] == "opening") (e["spec"]["family"] == "Vindu" ? windows : doors) += 1;
        if (e["kind"] == "wall")
            wallArea += e["spec"]["length"].get<double>() * e["spec"]["height"].get<double>() / 1e6;
        // The tolerance below is tight enough to need a slope stated as 5196 mm: an unrounded
        // 5.19615 m would miss by about 0.003 m².
        if (e["kind"] == "roof")
            roofArea += e["spec"]["length"].get<double>() * e["spec"]["height"].get<double>() / 1e6;
    }
    int plannedWindows = 0;
    int plannedDoors = 0;
    double plannedArea = 0;
    for (const auto& p : LinbakkenHouse::Walls()) {
        // The stated wall height covers the skirt as well as the frame, so both go into the
        // planned area.
        plannedArea += p.LengthMm * (p.FrameHeightMm + p.SkirtMm) / 1e6;
        for (const auto& o : p.Openings)
            (o.Family == OpeningFamily::Window ? plannedWindows : plannedDoors) += 1;
    }
    EXPECT_EQ(windows, plannedWindows);
    EXPECT_EQ(doors, plannedDoors);
    EXPECT_NEAR(wallArea, plannedArea, 1e-9);
    // Two slopes of 10.8 m by 5.196 m along the slope.
    EXPECT_NEAR(roofArea, 2 * 10.8 * 5.196, 1e-9);
}

TEST(WallPanel, RefusesOpeningsThatDoNotFit) {
    WallPlan base;
    base.Number = 1;
    base.LengthMm = 5000;
    base.FrameHeightMm = 2400;
    auto with = [&](std::vector<OpeningPlan> openings) {
        WallPlan p = base;
        p.Openings = std::move(openings);
        return p;
    };
    const OpeningPlan fine{OpeningFamily::Window, 1190, 1190, 800, 2500, "v"};
    // The control case: this opening spans 1905 to 3095 along the wall and must be accepted, so
    // the refusals below come from what they change.
    EXPECT_NO_THROW(WallPanel(with({fine})).Elements());
    struct Case {
        const char* what;
        std::vector<OpeningPlan> openings;
    };
    // In a wall of 5000 by 2400, centre 600 starts the opening at 5 mm, 4600 ends it at 5195, 3300
    // starts it at 2705 inside the first one, and a height of 1600 over a sill of 800 reaches the
    // full 2400.
    const Case bad[] = {
        {"into the end stud", {{OpeningFamily::Window, 1190, 1190, 800, 600, "v"}}},
        {"past the end", {{OpeningFamily::Window, 1190, 1190, 800, 4600, "v"}}},
        {"overlapping", {fine, {OpeningFamily::Window, 1190, 1190, 800, 3300, "v"}}},
        {"sill on the sole plate", {{OpeningFamily::Window, 1190, 1190, 40, 2500, "v"}}},
        {"no room for a header", {{OpeningFamily::Window, 1190, 1600, 800, 2500, "v"}}},
        {"door above the floor", {{OpeningFamily::Door, 990, 2090, 100, 2500, "d"}}},
    };
    for (const auto& c : bad)
        EXPECT_THROW(WallPanel(with(c.openings)), std::invalid_argument) << c.what;
}

TEST(HouseGenerator, WritesTheSameBytesEveryTime) {
    const HouseFiles a = HouseGenerator::Generate(0);
    const HouseFiles b = HouseGenerator::Generate(0);
    EXPECT_TRUE(a.DifferingFiles(b).empty());
    const HouseFiles rowA = HouseGenerator::Generate(2);
    const HouseFiles rowB = HouseGenerator::Generate(2);
    EXPECT_TRUE(rowA.DifferingFiles(rowB).empty());
    // Shows that the comparison does report differences, so the empty results above mean
    // something.
    EXPECT_FALSE(rowA.DifferingFiles(a).empty());
}

// A row repeats the house: house k's elements are house 1's moved 16 m east, with their own ids and nodes.
TEST(HouseRow, RepeatsTheHouseWithItsOwnIdsAndNodes) {
    AssetReport report;
    const Json one = DemoRecords();
    const Json row = Json::parse(HouseGenerator::Generate(3, &report).ElementsJson);
    ASSERT_EQ(row.size(), 3 * one.size());
    EXPECT_EQ(report.Meshes, static_cast<int>(row.size()));
    for (size_t k = 0; k < 3; ++k) {
        for (size_t i = 0; i < one.size(); ++i) {
            const Json& a = one[i];
            const Json& b = row[k * one.size() + i];
            // The first house keeps its ids because k is 0, but its nodes still get the "Hus_01_"
            // prefix. Names stay the same in all three houses.
            EXPECT_EQ(b["id"].get<int>(), a["id"].get<int>() + static_cast<int>(k) * HouseRow::IdsPerHouse);
            EXPECT_EQ(b["name"], a["name"]);
            EXPECT_EQ(b["node"].get<std::string>(),
                      fmt::format("Hus_{:02}_{}", k + 1, a["node"].get<std::string>()));
            EXPECT_NEAR(Centre(b, 0), Centre(a, 0) + k * HouseRow::PitchMm, 1e-3);
            EXPECT_NEAR(Centre(b, 2), Centre(a, 2), 1e-3);
        }
    }
    // A row of zero houses is refused here, although Generate(0) is how the single demo house is
    // made.
    EXPECT_THROW(HouseRow::Elements(0), std::invalid_argument);
}

TEST(HouseFiles, WritesReadsAndComparesBothFiles) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("house_gen_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const HouseFiles files{"glb bytes", "[]\n"};
    std::string error;
    // The directory was just removed, so WriteTo has to create the missing levels itself.
    ASSERT_TRUE(files.WriteTo(dir / "assets", error)) << error;
    const auto back = HouseFiles::ReadFrom(dir / "assets", error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_TRUE(back->DifferingFiles(files).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "assets" / "model.glb.partial"));

    HouseFiles changed = files;
    // Still an empty array as JSON, but the comparison is by bytes, so it must count as different.
    changed.ElementsJson = "[ ]\n";
    EXPECT_EQ(changed.DifferingFiles(files), std::vector<std::string>{"elements.json"});

    // With one of the pair gone the whole read must fail, and the error must name the file that is
    // absent.
    std::filesystem::remove(dir / "assets" / "elements.json");
    EXPECT_FALSE(HouseFiles::ReadFrom(dir / "assets", error).has_value());
    EXPECT_NE(error.find("elements.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tommerly::house_gen
