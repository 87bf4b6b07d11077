#include "core/home/home_model.h"

#include <gtest/gtest.h>

#include <memory>

namespace tommerly::core {
namespace {

// Every date in the tests is this instant or an offset from it, so boundary cases such as "ends
// exactly now" can be written down.
const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::FromHours(2));

// A small organisation: one firm, its people, projects and one show house.
struct Org {
    // "F" is also the default firm for accounts and projects below; tests pass "G" to create
    // things that belong to another firm and must stay out of the page.
    Firma firma{"F", "Vensa Bygg AS", "000000000", ""};
    std::vector<KontoPtr> kontoer;
    std::vector<std::unique_ptr<Project>> projects;
    std::vector<Showcase> houses;
    std::vector<GuestInvite> invites;

    // The returned pointer and the stored one are the same object, so a test can still change the
    // account after adding it, for instance by setting Til. Pass nullopt as firm for someone who
    // belongs to none.
    KontoPtr Account(std::string id, std::string navn, Role role, std::optional<std::string> firm = "F") {
        auto k = std::make_shared<Konto>();
        k->Id = std::move(id);
        k->Navn = std::move(navn);
        k->Rolle = role;
        k->FirmaId = std::move(firm);
        kontoer.push_back(k);
        return k;
    }
    // Projects are held through unique_ptr so that the returned reference stays valid when the
    // vector grows; tests keep several of them while adding more.
    Project& AddProject(std::string id, std::string name, std::string firm = "F") {
        auto p = std::make_unique<Project>();
        p->Id = std::move(id);
        p->NameNo = std::move(name);
        p->AddressNo = "Vei 1";
        p->BusinessId = std::move(firm);
        projects.push_back(std::move(p));
        return *projects.back();
    }
    // Membership is what puts a project on a leader's or worker's page; bas becomes the badge on
    // the worker's card.
    static void Join(Project& p, const KontoPtr& k, bool bas = false) {
        auto m = std::make_shared<PaaProsjekt>();
        m->KontoId = k->Id;
        m->ProsjektId = p.Id;
        m->Navn = k->Navn;
        m->ErBas = bas;
        p.Members.push_back(m);
    }
    // Adds n open deviations. Without an owner they count for the project but belong to nobody.
    static void OpenAvvik(Project& p, int n, std::optional<std::string> owner = std::nullopt) {
        for (int i = 0; i < n; ++i) {
            auto a = std::make_shared<Avvik>();
            // The number is the current count on the board, so a second call goes on where the
            // first stopped and ids stay distinct: p-worst0, then p-worst1.
            a->Id = p.Id + std::to_string(p.Avvik().All().size());
            a->RaisedBy = "Kari";
            a->RaisedAt = Now;
            // Due two days ahead, so none of them is overdue at Now.
            if (owner) a->Assign(*owner, Now + TimeSpan::FromDays(2), "Kari", Now);
            p.Avvik().Add(a);
        }
    }
    // Houses and invitations are stored by value, so adding to those vectors later can move them
    // and leave an earlier input with dangling pointers. Fill the organisation first, then call
    // this, and call it again after adding anything.
    HomeInput Input(PrincipalPtr who) const {
        HomeInput x;
        x.Who = std::move(who);
        x.Firma = &firma;
        for (const auto& k : kontoer)
            x.Kontoer.push_back(k.get());
        for (const auto& p : projects)
            x.Projects.push_back(p.get());
        for (const auto& h : houses)
            x.Showcases.push_back(&h);
        for (const auto& i : invites)
            x.Invitations.push_back(&i);
        x.Now = Now;
        return x;
    }
};

std::vector<std::string> CardIds(const HomeSection& s) {
    std::vector<std::string> ids;
    for (const auto& c : s.Cards)
        ids.push_back(c.Id);
    return ids;
}

using Ids = std::vector<std::string>;

TEST(HomeModel, SignedOutAndEndedAccounts) {
    // No input at all and an input without a principal are both treated as signed out.
    EXPECT_EQ(HomeModel::For(nullptr).GreetingNo, "Du er ikke logget inn.");
    HomeInput empty;
    EXPECT_EQ(HomeModel::For(&empty).GreetingNo, "Du er ikke logget inn.");
    Org org;
    for (const Role r : {Role::Business, Role::Prosjektleder, Role::Arbeider, Role::Privat}) {
        auto k = org.Account("k" + std::to_string(static_cast<int>(r)), "Navn", r);
        // An end time equal to Now already counts as ended, whatever the role.
        k->Til = Now;
        const HomeInput x = org.Input(Principal::For(k));
        const HomeModel m = HomeModel::For(&x);
        EXPECT_EQ(m.GreetingNo, "Kontoen er avsluttet.") << static_cast<int>(r);
        EXPECT_EQ(m.LeadNo, "Ta kontakt med firmaet ditt.");
        EXPECT_TRUE(m.Sections.empty());
    }
    // The same boundary for a guest: a link that expires at Now has run out. The guest gets other
    // words, since there is no account to ask about.
    const HomeInput guest = org.Input(Principal::Guest("abc", "F", "H1", Now));
    const HomeModel m = HomeModel::For(&guest);
    EXPECT_EQ(m.GreetingNo, "Lenken har gått ut.");
    EXPECT_EQ(m.LeadNo, "Be firmaet som delte huset om en ny lenke.");
}

TEST(HomeModel, FirmPageListsProjectsByNeedModelAndNorwegianName) {
    Org org;
    const KontoPtr firm = org.Account("firma", "Vensa Bygg AS", Role::Business);
    org.Account("leder", "Demo Leder", Role::Prosjektleder);
    org.Account("ledig", "Demo Ledig", Role::Arbeider)->Til = Now;  // ended: not counted
    org.Account("annen", "Demo Annen", Role::Prosjektleder, "G");
    org.AddProject("p-aa", "Ås");
    org.AddProject("p-z", "Zeta");
    org.AddProject("p-oe", "Øvre");
    org.AddProject("p-nomodel", "Anker");
    Org::OpenAvvik(org.AddProject("p-worst", "Berg"), 2);
    org.AddProject("p-other", "Annet", "G");
    Showcase h;
    h.Id = "H1";
    h.FirmaId = "F";
    org.houses.push_back(h);
    org.invites.push_back(GuestInvite::Issue("a", "F", "H1", Now - TimeSpan::FromHours(1)));
    org.invites.push_back(GuestInvite::Issue("b", "F", "H1", Now - TimeSpan::FromDays(8)));  // expired
    org.invites.push_back(GuestInvite::Issue("c", "G", "H9", Now));
    HomeInput x = org.Input(Principal::For(firm));
    x.HasModel = [](const Project& p) { return p.Id != "p-nomodel"; };
    x.ArrivalNo = [](const Project& p) -> std::optional<std::string> {
        if (p.Id == "p-z") return "3 ikke kontrollert.";
        return std::nullopt;
    };
    x.Unsent = 3;
    const HomeModel m = HomeModel::For(&x);
    EXPECT_EQ(m.GreetingNo, "Vensa Bygg AS.");
    EXPECT_EQ(m.LeadNo, "Alt i firmaet.");
    EXPECT_TRUE(m.ShowSearch);
    EXPECT_EQ(m.FooterNo, "Ikke sendt: 3");
    ASSERT_EQ(m.Sections.size(), 2u);
    EXPECT_EQ(m.Sections[0].HeadingNo, "Prosjekter (5)");
    EXPECT_EQ(m.Sections[0].EmptyNo, "Firmaet har ingen prosjekter ennå.");
    // z before æ, ø, å; the one without a model after those with one.
    EXPECT_EQ(CardIds(m.Sections[0]), (Ids{"p-worst", "p-z", "p-oe", "p-aa", "p-nomodel", "nytt-prosjekt"}));
    const HomeCard& worst = m.Sections[0].Cards[0];
    EXPECT_EQ(worst.BadgeNo, "2 avvik");
    EXPECT_FALSE(worst.BadgeIsBas);
    EXPECT_EQ(worst.MetaNo, "p-worst");
    EXPECT_EQ(worst.SearchText, "Berg Vei 1 p-worst");
    EXPECT_EQ(m.Sections[0].Cards[1].StatusNo, "3 ikke kontrollert.");
    const HomeCard& noModel = m.Sections[0].Cards[4];
    EXPECT_FALSE(noModel.Enabled);
    EXPECT_EQ(noModel.StatusNo, "Modellen er ikke i appen ennå");
    EXPECT_EQ(noModel.DisabledReasonNo,
              "Modellen til Anker er ikke publisert ennå. Den lastes ned når den er publisert.");
    const HomeCard& newProject = m.Sections[0].Cards[5];
    EXPECT_FALSE(newProject.Enabled);
    EXPECT_EQ(newProject.DisabledReasonNo, "Nye prosjekter legges inn av firmaet hos tjenesten.");
    EXPECT_EQ(m.Sections[1].Key, "firmaet");
    EXPECT_FALSE(m.Sections[1].EmptyNo.has_value());
    EXPECT_EQ(CardIds(m.Sections[1]), (Ids{"underkontoer", "priser", "salg"}));
    EXPECT_EQ(m.Sections[1].Cards[0].MetaNo, "1");
    EXPECT_EQ(m.Sections[1].Cards[2].StatusNo, "1 visningshus · 1 aktive lenker");
    EXPECT_EQ(m.Cards().size(), 9u);
}

TEST(HomeModel, LeaderIsToldTheWorstProject) {
    Org org;
    const KontoPtr leder = org.Account("leder", "Kari Nilsen", Role::Prosjektleder);
    Project& a = org.AddProject("a", "Alfa");
    Project& b = org.AddProject("b", "Beta");
    Project& c = org.AddProject("c", "Gamma");  // not a member
    Org::Join(a, leder);
    Org::Join(b, leder);
    // Five deviations would make Gamma the worst project by far, so if it showed up in the lead
    // text the membership filter would be broken.
    Org::OpenAvvik(c, 5);
    HomeInput x = org.Input(Principal::For(leder));
    HomeModel m = HomeModel::For(&x);
    EXPECT_EQ(m.GreetingNo, "Hei Kari.");
    EXPECT_EQ(m.LeadNo, "Velg et prosjekt for å begynne.");
    EXPECT_EQ(m.Sections[0].HeadingNo, "Dine prosjekter (2)");
    EXPECT_EQ(CardIds(m.Sections[0]), (Ids{"a", "b", "nytt-prosjekt"}));
    EXPECT_EQ(CardIds(m.Sections[1]), (Ids{"salg", "priser"}));
    EXPECT_EQ(m.Sections[2].HeadingNo, "Folk");
    // The same input is reused: it points to the projects, so the new deviations are seen when the
    // model is rebuilt. Beta gets its two first, to show that the tie is not settled by when they
    // were added.
    Org::OpenAvvik(b, 2);
    Org::OpenAvvik(a, 2);
    m = HomeModel::For(&x);
    EXPECT_EQ(m.LeadNo, "Alfa: 2 åpne avvik.");  // the first among equals
    // Clearing the list leaves the leader signed in with nothing to choose from; the section
    // stays, with 0 in its heading.
    x.Projects.clear();
    m = HomeModel::For(&x);
    EXPECT_EQ(m.LeadNo, "Du er ikke satt på noe prosjekt ennå.");
    EXPECT_EQ(m.Sections[0].HeadingNo, "Dine prosjekter (0)");
    EXPECT_FALSE(m.FooterNo.has_value());
}

TEST(HomeModel, WorkerSeesOnlyHisProjectsWithBasBadgeAndHisDeviations) {
    Org org;
    const KontoPtr per = org.Account("per", "Per Hansen", Role::Arbeider);
    Project& site = org.AddProject("a", "Alfa");
    Org::Join(site, per, true);
    // These have no owner, so the card must not mention them to the worker.
    Org::OpenAvvik(site, 3);
    HomeInput x = org.Input(Principal::For(per));
    HomeModel m = HomeModel::For(&x);
    EXPECT_EQ(m.GreetingNo, "Hei Per.");
    EXPECT_EQ(m.LeadNo, "Dine prosjekter.");
    EXPECT_FALSE(m.ShowSearch);
    ASSERT_EQ(m.Sections.size(), 1u);
    EXPECT_EQ(m.Sections[0].HeadingNo, "Dine prosjekter");
    ASSERT_EQ(m.Sections[0].Cards.size(), 1u);
    const HomeCard& card = m.Sections[0].Cards[0];
    // A lone card is shown large; with a second project below, the first card is no longer large.
    EXPECT_TRUE(card.Large);
    EXPECT_EQ(card.BadgeNo, "bas");
    EXPECT_TRUE(card.BadgeIsBas);
    EXPECT_FALSE(card.StatusNo.has_value());

    Project& other = org.AddProject("b", "Beta");
    Org::Join(other, per);
    Org::OpenAvvik(other, 2, "per hansen");  // his, in another letter case
    Org::OpenAvvik(other, 1, "Kari");
    // A new input is needed because the earlier one lists just the first project.
    x = org.Input(Principal::For(per));
    m = HomeModel::For(&x);
    ASSERT_EQ(m.Sections[0].Cards.size(), 2u);
    EXPECT_FALSE(m.Sections[0].Cards[0].Large);
    const HomeCard& beta = m.Sections[0].Cards[1];
    EXPECT_EQ(beta.Id, "b");
    EXPECT_FALSE(beta.BadgeNo.has_value());  // never the open-deviation count
    // The board has three open deviations, but one is Kari's, so 2 is reported.
    EXPECT_EQ(beta.StatusNo, "2 avvik til deg");

    const KontoPtr ledig = org.Account("ledig", "Ledig", Role::Arbeider);
    x = org.Input(Principal::For(ledig));
    m = HomeModel::For(&x);
    EXPECT_EQ(m.LeadNo, "Du er ikke satt på noe prosjekt ennå. Prosjektlederen setter deg på.");
    // The section is kept without cards so that its empty text has a place to appear.
    EXPECT_TRUE(m.Sections[0].Cards.empty());
    EXPECT_EQ(m.Sections[0].EmptyNo, "Ingen prosjekter å vise.");
    EXPECT_EQ(m.GreetingNo, "Hei Ledig.");
}

// A caller that leaves the optional functions empty gets their defaults: every project and house has a
// model, and no project has an arrival summary.
TEST(HomeModel, EmptyOptionalFunctionsActAsTheirDefaults) {
    Org org;
    const KontoPtr firm = org.Account("firma", "Vensa Bygg AS", Role::Business);
    const KontoPtr worker = org.Account("arb", "Demo Arbeider", Role::Arbeider);
    Project& p = org.AddProject("p1", "Berg");
    Org::Join(p, worker);
    Org::OpenAvvik(org.AddProject("p2", "Ås"), 1);
    // Both roles are run because each page reads the functions on its own behalf: the firm sees
    // both projects, the worker the one he is a member of.
    for (const KontoPtr& who : {firm, worker}) {
        HomeInput x = org.Input(Principal::For(who));
        // Assigning nullptr empties a std::function, and calling an empty one throws
        // std::bad_function_call, so the model has to check before it calls.
        x.HasModel = nullptr;
        x.HouseHasModel = nullptr;
        x.ArrivalNo = nullptr;
        const HomeModel m = HomeModel::For(&x);
        ASSERT_FALSE(m.Sections.empty()) << who->Id;
        for (const HomeCard& c : m.Sections[0].Cards) {
            // The card for a new project is disabled whatever the functions say, so it is passed
            // over.
            if (c.Action != HomeAction::OpenProject) continue;
            EXPECT_TRUE(c.Enabled) << who->Id << " " << c.Id;
            EXPECT_FALSE(c.StatusNo.has_value()) << who->Id << " " << c.Id;
        }
    }
}

TEST(HomeModel, PrivateCustomerSeesHisHouseAndPublicOnes) {
    Org org;
    const KontoPtr privat = org.Account("privat", "Demo Privat", Role::Privat, std::nullopt);
    // Ids of the houses given to this customer; the firm that owns them does not matter for "Mitt
    // hus".
    privat->Visningshus = {"H1", "H2"};
    Showcase h1, h2, h3, h4;
    h1.Id = "H1", h1.NavnNo = "Linbakken 15", h1.AdresseNo = "Linbakken 15, 1234 Vika", h1.FirmaId = "F";
    h2 = h1, h2.Id = "H2", h2.Offentlig = true;  // given and public: only under "Mitt hus"
    h3 = h1, h3.Id = "H3", h3.Offentlig = true, h3.NavnNo = "Fjellsiden";
    h4 = h1, h4.Id = "H4";  // neither given nor public
    org.houses = {h1, h2, h3, h4};
    HomeInput x = org.Input(Principal::For(privat));
    // H3 is thereby left without a model, which lets the test check a disabled house card.
    x.HouseHasModel = [](const Showcase& s) { return s.Id == "H1"; };
    // Set to show that a private customer gets no footer about unsent items, unlike the firm.
    x.Unsent = 4;
    const HomeModel m = HomeModel::For(&x);
    EXPECT_EQ(m.GreetingNo, "Hei Demo.");
    EXPECT_EQ(m.LeadNo, "Ditt hus, og det du vurderer.");
    EXPECT_FALSE(m.FooterNo.has_value());
    ASSERT_EQ(m.Sections.size(), 2u);
    EXPECT_EQ(m.Sections[0].HeadingNo, "Mitt hus");
    EXPECT_EQ(CardIds(m.Sections[0]), (Ids{"H1", "H2"}));
    EXPECT_FALSE(m.Sections[0].Cards[0].Large);
    EXPECT_EQ(m.Sections[1].Key, "utforsk");
    EXPECT_EQ(CardIds(m.Sections[1]), (Ids{"H3"}));
    const HomeCard& h3card = m.Sections[1].Cards[0];
    EXPECT_EQ(h3card.Action, HomeAction::OpenHouse);
    EXPECT_FALSE(h3card.Enabled);
    EXPECT_EQ(h3card.DisabledReasonNo, "Modellen til Fjellsiden er ikke i appen ennå.");
    EXPECT_EQ(h3card.SearchText, "Fjellsiden Linbakken 15, 1234 Vika");

    privat->Visningshus = {"H1"};
    // This replaces the houses that x points to, so x must not be used from here on and a new
    // input is built.
    org.houses = {h1};
    const HomeInput one = org.Input(Principal::For(privat));
    const HomeModel single = HomeModel::For(&one);
    ASSERT_EQ(single.Sections.size(), 1u);  // no public house, no "Utforsk"
    EXPECT_TRUE(single.Sections[0].Cards[0].Large);
}

TEST(HomeModel, GuestSeesTheSharedHouseAndHowLongTheLinkLasts) {
    Org org;
    Showcase h;
    h.Id = "H1", h.FirmaId = "F", h.NavnNo = "Linbakken 15";
    Showcase other = h;
    other.Id = "H2";
    // The shared house is placed second, so picking the first house of the firm instead of
    // matching the id would fail.
    org.houses = {other, h};
    struct Case {
        TimeSpan left;
        const char* text;
    };
    // Parts of a minute are dropped: 479 min 30 s gives 7 t 59 min. A part that is zero is left
    // out, so two whole hours show no minutes and 25 minutes show no hours. Forty seconds would
    // round down to 0 min and gets its own wording.
    const Case cases[] = {
        {TimeSpan::FromMinutes(7 * 60 + 59) + TimeSpan::FromSeconds(30), "Lenken varer i 7 t 59 min."},
        {TimeSpan::FromMinutes(25), "Lenken varer i 25 min."},
        {TimeSpan::FromSeconds(40), "Lenken varer i under 1 min."},
        {TimeSpan::FromHours(2), "Lenken varer i 2 t."},
    };
    for (const auto& c : cases) {
        const HomeInput x = org.Input(Principal::Guest("abc", "F", "H1", Now + c.left));
        const HomeModel m = HomeModel::For(&x);
        EXPECT_EQ(m.GreetingNo, "Velkommen.");
        EXPECT_EQ(m.LeadNo, "Vensa Bygg AS har delt Linbakken 15 med deg.");
        EXPECT_EQ(m.SessionNo, c.text);
        ASSERT_EQ(m.Sections.size(), 1u);
        EXPECT_EQ(CardIds(m.Sections[0]), (Ids{"H1"}));
        EXPECT_TRUE(m.Sections[0].Cards[0].Large);
    }
    // No house has the id H7 although the link itself is still valid. The firm is null as well, so
    // the text must be made without its name.
    HomeInput gone = org.Input(Principal::Guest("abc", "F", "H7", Now + TimeSpan::FromHours(1)));
    gone.Firma = nullptr;
    const HomeModel m = HomeModel::For(&gone);
    EXPECT_EQ(m.LeadNo, "Huset finnes ikke lenger.");
    EXPECT_TRUE(m.Sections[0].Cards.empty());
    EXPECT_EQ(m.Sections[0].EmptyNo, "Huset finnes ikke lenger.");
    EXPECT_EQ(HomeModel::Duration(TimeSpan::Zero()), "0 min");
    // A negative time is treated as zero and not written with a minus sign.
    EXPECT_EQ(HomeModel::Duration(-TimeSpan::FromHours(1)), "0 min");
}

TEST(HomeCard, SearchFoldsNorwegianLetters) {
    HomeCard c;
    c.SearchText = "Øvre Årstad Ærlig vei 3";
    // Query and text are folded alike, so letters typed with or without their marks both match,
    // and spaces around the query do not count.
    for (const char* q : {"", "  ", "ovre", "ØVRE", "arstad", "Årstad", "aerlig", "ærlig", " vei 3 "})
        EXPECT_TRUE(c.Matches(q)) << q;
    // æ folds to the two letters ae, so "Ærlig" becomes "aerlig", which does not contain "arlig".
    // In the first query the x has no match, and the words that do match are not enough.
    for (const char* q : {"ovre arstad x", "arlig", "vei 4"})
        EXPECT_FALSE(c.Matches(q)) << q;
    // Ä folds to a single a, unlike æ.
    EXPECT_EQ(HomeCard::Fold("Ärlig Öl Café"), "arlig ol cafe");
    EXPECT_EQ(HomeCard::Fold(std::nullopt), "");
}

TEST(HomeModel, FirstNameIsTheNameUpToItsFirstSpace) {
    // One account is renamed on each turn, and a new principal is made from it each time.
    auto k = std::make_shared<Konto>();
    // The third name starts with a space. Cutting there would leave nothing, so the whole name is
    // kept, its leading space included.
    for (const auto& [name, first] : std::vector<std::pair<std::string, std::string>>{
             {"Kari Nilsen", "Kari"}, {"Ola", "Ola"}, {" Ola Nordmann", " Ola Nordmann"}, {"", ""}}) {
        k->Navn = name;
        EXPECT_EQ(HomeModel::FirstName(Principal::For(k)), first) << name;
    }
    EXPECT_EQ(HomeModel::FirstName(nullptr), "");
}

}  // namespace
}  // namespace tommerly::core
