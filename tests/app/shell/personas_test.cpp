/*
 * Boots the real app root in a test harness and checks how signing in as different personas
 * interacts with entering and leaving projects. Each test switches persona, tries to enter or
 * leave a house, then reads back who is signed in, what is open and which permissions hold. A
 * refusal shows up in one of two ways: EnterHouse returns it, while a re-entry caused by a persona
 * switch reports it through HouseLost. The fixture records both events in lists, so tests count
 * them and must clear the list before the step they measure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "core/org/can.h"

namespace tommerly::app {
namespace {

using engine::LogLevel;
using testing::AppHarness;

// The order is the index that SetPersona takes and that NextPersona steps through, so reordering
// the names here would test the wrong persona.
enum Persona { Firma = 0, Prosjektleder, Bas, Arbeider, Privat, Gjest, AnnetFirma };

// A fixed instant lets the guest's expiry be compared exactly instead of within a tolerance.
const core::DateTimeOffset Morning =
    core::DateTimeOffset::FromParts(2025, 6, 2, 7, 30, 0, core::TimeSpan::FromHours(2));

// An app root on the real scene graph with a frozen clock, counting what it raises. No frame is stepped, so
// the load sequence never starts.
struct Personas : ::testing::Test {
    AppHarness h;
    // Points at the root returned by the harness; this fixture does not delete it.
    AppRoot* app = nullptr;
    std::vector<core::PrincipalPtr> who;
    std::vector<std::string> lost;

    void SetUp() override {
        // The clock is frozen before booting, so the sign-in during boot already happens at
        // Morning.
        h.Platform.Clock.Freeze(Morning);
        app = &h.Boot();
        // The handlers are attached after boot, so the bootstrap's own sign-in is not in the
        // lists.
        app->WhoChanged.Add([this](const core::PrincipalPtr& p) { who.push_back(p); });
        app->HouseLost.Add([this](const std::string& s) { lost.push_back(s); });
    }
    // Signs in, enters the project with the house that belongs to it, and then forgets the events
    // so far, so a test counts only what its own next step raises. It returns void because
    // ASSERT_EQ leaves a function with a plain return.
    void Inside(Persona persona, const std::shared_ptr<core::Project>& project) {
        app->SetPersona(persona);
        ASSERT_EQ(app->EnterHouse(project, app->Dev().HouseFor(project.get())), std::nullopt);
        who.clear();
    }
    // Also requires someone to be signed in: losing a project must leave an account behind, only
    // without its project.
    bool NothingOpen() const {
        return !app->CurrentProject() && !app->CurrentShowcase() && app->Who() && !app->Who()->PaaProsjekt();
    }
};

TEST_F(Personas, StartSignedInAsTheFirm) {
    EXPECT_EQ(app->PersonaIndex(), 0);
    EXPECT_EQ(app->PersonaLabel(), "Firma");
    ASSERT_TRUE(app->Who());
    EXPECT_EQ(app->Who()->Konto(), app->Dev().Kontoer[0]);
    EXPECT_FALSE(app->CurrentProject());
    EXPECT_FALSE(app->HasOpenProject());
    // Signed in once, by the bootstrap; coming alive does not sign in again.
    int lines = 0;
    // Each comparison adds 0 or 1, so a second sign-in line at Info level would make the sum 2.
    for (const auto& l : h.Log)
        lines += l.Text == "[Tommerly] konto: Firma (Vensa Bygg AS)" && l.Level == LogLevel::Info;
    EXPECT_EQ(lines, 1);
    // Account-scoped permissions follow from the role alone; project-scoped ones need a project.
    EXPECT_TRUE(app->May(core::Can::ManageMembers));
    EXPECT_FALSE(app->May(core::Can::RecordObservation));
}

TEST_F(Personas, SwitchingToAnotherFirmLosesTheProject) {
    Inside(Firma, app->Dev().Linbakken);
    EXPECT_TRUE(app->HasOpenProject());
    EXPECT_TRUE(app->May(core::Can::PublishVersion));

    // SetPersona is the only call here; it tries the open project again for the new account, and
    // the refusal arrives through HouseLost.
    app->SetPersona(AnnetFirma);
    EXPECT_EQ(lost, std::vector<std::string>{"Prosjektet tilhører et annet firma."});
    EXPECT_TRUE(NothingOpen());
    EXPECT_FALSE(app->HasOpenProject());
    EXPECT_FALSE(app->May(core::Can::ViewProject));
    ASSERT_EQ(who.size(), 1u) << "WhoChanged once, from the re-entry";
    EXPECT_EQ(who[0], app->Who());
    EXPECT_EQ(who[0]->Konto()->Navn, "Demo Annen");
    EXPECT_TRUE(h.Logged("[Tommerly] konto: Annet firma (Demo Annen)", LogLevel::Info));
}

TEST_F(Personas, SwitchingToThePrivateCustomerEntersTheShowHouse) {
    Inside(Firma, app->Dev().Linbakken);
    app->SetPersona(Privat);
    EXPECT_TRUE(lost.empty());
    // No EnterHouse call follows the switch, so SetPersona alone must swap the open project for
    // the show house.
    EXPECT_EQ(app->CurrentShowcase(), app->Dev().LinbakkenHus);
    EXPECT_FALSE(app->CurrentProject());
    EXPECT_FALSE(app->HasOpenProject()) << "a customer holds no project membership";
    EXPECT_TRUE(app->May(core::Can::ViewCatalogue));
    EXPECT_FALSE(app->May(core::Can::RecordObservation));
    ASSERT_EQ(who.size(), 1u);
}

TEST_F(Personas, TheGuestEntersAndExpiresAfterEightHours) {
    Inside(Firma, app->Dev().Linbakken);
    app->SetPersona(Gjest);
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(app->CurrentShowcase(), app->Dev().LinbakkenHus);
    // Signed in at 07:30, the guest expires at 15:30.
    EXPECT_EQ(app->Who()->ExpiresAt(), Morning + core::TimeSpan::FromHours(8));
    EXPECT_EQ(h.Log.back().Text, "[Tommerly] konto: Gjest (Gjest)");

    // Moves to 15:29:59, the last second in which the guest still holds permissions; the next step
    // lands on 15:30:00 exactly, which already counts as expired.
    h.Platform.Clock.Advance(core::TimeSpan::FromHours(8) - core::TimeSpan::FromSeconds(1));
    EXPECT_TRUE(app->May(core::Can::ViewShowcase));
    EXPECT_FALSE(app->May(core::Can::ViewCatalogue));
    h.Platform.Clock.Advance(core::TimeSpan::FromSeconds(1));
    // Goes through the enum by number up to CanCount, so a permission added within that range is
    // covered without editing this test.
    for (int c = 0; c < core::CanCount; ++c)
        EXPECT_FALSE(app->May(static_cast<core::Can>(c))) << "permission " << c;

    // Switching again signs the guest in afresh, with a new eight hours.
    app->SetPersona(Gjest);
    EXPECT_TRUE(app->May(core::Can::ViewShowcase));
}

TEST_F(Personas, RefusalsToEnter) {
    const auto& d = app->Dev();
    const auto garasje = d.Projects[1];
    const auto lager = d.Projects[3];
    // A copy that differs from the real show house in its Id and in being a separate object, so a
    // refusal cannot come from its other contents.
    core::Showcase other = *d.LinbakkenHus;
    other.Id = "999";
    const auto otherHouse = std::make_shared<core::Showcase>(other);

    struct Case {
        const char* What;
        Persona As;
        std::shared_ptr<core::Project> Project;
        std::shared_ptr<core::Showcase> House;
        // Empty means that entry must succeed.
        std::optional<std::string> Refusal;
    };
    const std::vector<Case> cases = {
        {"a worker on another project of his firm", Arbeider, garasje, nullptr,
         "Du er ikke satt på dette prosjektet."},
        {"a project leader of the firm who is not on it", Prosjektleder, d.Projects[2], nullptr,
         "Du er ikke satt på dette prosjektet."},
        {"the firm into another firm's project", Firma, lager, nullptr,
         "Prosjektet tilhører et annet firma."},
        {"staff without a project", Bas, nullptr, d.LinbakkenHus, "Prosjektet tilhører et annet firma."},
        {"the customer into a house not given to her", Privat, d.Linbakken, otherHouse,
         "Du har ikke fått tilgang til dette huset."},
        {"the guest into another house", Gjest, d.Linbakken, otherHouse,
         "Du har ikke fått tilgang til dette huset."},
        {"the customer without a house", Privat, d.Linbakken, nullptr,
         "Du har ikke fått tilgang til dette huset."},
        {"the firm's main account on a project it staffs nobody on", Firma, d.Projects[2], nullptr,
         std::nullopt},
        {"the foreman on his project", Bas, d.Linbakken, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Leaving comes before the switch. Otherwise SetPersona would re-enter the house a
        // previous case opened, and a refusal there would land in lost, which must be empty at the
        // end.
        app->LeaveHouse();
        app->SetPersona(c.As);
        // Drops the event from the sign-in, so the one counted below comes from EnterHouse.
        who.clear();
        EXPECT_EQ(app->EnterHouse(c.Project, c.House), c.Refusal);
        ASSERT_EQ(who.size(), 1u) << "WhoChanged after every attempt";
        EXPECT_EQ(who[0], app->Who());
        if (c.Refusal) {
            EXPECT_TRUE(NothingOpen());
        } else {
            EXPECT_EQ(app->CurrentProject(), c.Project);
            EXPECT_TRUE(app->HasOpenProject());
            EXPECT_TRUE(app->May(core::Can::RecordObservation));
        }
    }
    EXPECT_TRUE(lost.empty()) << "a refusal from EnterHouse itself is returned, not raised";
}

TEST_F(Personas, ASwitchReEntersWhatWasLastAskedFor) {
    const auto garasje = app->Dev().Projects[1];
    Inside(Firma, garasje);
    // The worker is not on the garage project, so the re-entry fails and closes it.
    app->SetPersona(Arbeider);
    EXPECT_EQ(lost, std::vector<std::string>{"Du er ikke satt på dette prosjektet."});
    EXPECT_TRUE(NothingOpen());

    // Nothing is open after the refusal, so the next switch only signs in.
    app->SetPersona(Bas);
    // Still one entry: a second attempt at the garage would have raised either another refusal or
    // an open project.
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_FALSE(app->CurrentProject());

    // The foreman enters the garage (he is on it); a switch to the project leader re-enters it, not the
    // model project.
    ASSERT_EQ(app->EnterHouse(garasje, nullptr), std::nullopt);
    EXPECT_TRUE(app->Who()->PaaProsjekt());
    app->SetPersona(Prosjektleder);
    EXPECT_EQ(app->CurrentProject(), garasje);
    EXPECT_EQ(app->Who()->Konto()->Navn, "Demo Leder");
    EXPECT_TRUE(app->HasOpenProject());
    EXPECT_EQ(lost.size(), 1u);
}

TEST_F(Personas, LeavingClosesTheProject) {
    Inside(Bas, app->Dev().Linbakken);
    EXPECT_TRUE(app->Who()->ErBas());
    EXPECT_TRUE(app->May(core::Can::AssignWork));
    app->LeaveHouse();
    // Inside cleared the list, so this single event is raised by LeaveHouse.
    ASSERT_EQ(who.size(), 1u);
    EXPECT_TRUE(NothingOpen());
    EXPECT_FALSE(app->May(core::Can::AssignWork));
    // A switch after leaving re-enters nothing.
    app->SetPersona(AnnetFirma);
    EXPECT_TRUE(lost.empty());
    EXPECT_TRUE(NothingOpen());
}

TEST_F(Personas, NextPersonaWalksTheChipAndWraps) {
    std::vector<std::string> labels;
    // Seven steps from index 0 visit 1 to 6 and then wrap to 0, raising WhoChanged once per step.
    for (int i = 0; i < 7; ++i) {
        app->NextPersona();
        labels.push_back(app->PersonaLabel());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Prosjektleder", "Bas", "Arbeider", "Privat", "Gjest",
                                                "Annet firma", "Firma"}));
    EXPECT_EQ(app->PersonaIndex(), 0);
    EXPECT_EQ(who.size(), 7u);

    // Both indexes lie just outside 0 to 6. The throw must leave the current persona as it was,
    // which the last check confirms.
    EXPECT_THROW(app->SetPersona(7), std::invalid_argument);
    EXPECT_THROW(app->SetPersona(-1), std::invalid_argument);
    EXPECT_EQ(app->PersonaIndex(), 0);
}

}  // namespace
}  // namespace tommerly::app
