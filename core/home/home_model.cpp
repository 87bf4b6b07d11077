#include "core/home/home_model.h"

#include <algorithm>

#include "core/deviations/avvik_board.h"
#include "core/org/access.h"
#include "core/org/org.h"

namespace tommerly::core {
namespace {

// The ranking, the leader's lead sentence and the badge all take their number from here, so they
// agree about a project.
int OpenDeviations(const Project& pr) {
    return static_cast<int>(pr.Avvik().Open().size());
}

// A project without a name gets an empty title and sort key, and still gets its card.
std::string NameOf(const Project& pr) {
    return pr.NameNo.value_or("");
}

// The fallback word fits both sentences built from it: "Firmaet." as a greeting and "Firmaet har
// delt ..." for a guest.
std::string FirmName(const HomeInput& x) {
    return x.Firma ? x.Firma->NavnNo : "Firmaet";
}

// A caller that gives no model test means every project has its model, as the input's default does.
bool HasModel(const HomeInput& x, const Project& pr) {
    // Calling an empty std::function throws, so it is tested before the call.
    return x.HasModel ? x.HasModel(pr) : true;
}

// Reads the principal without a null check, so it may only be called after For has turned a
// missing one away.
bool IsStaff(const HomeInput& x) {
    return Access::IsStaff(x.Who->Role());
}

}  // namespace

// The pointers lead into this model's own sections. They are valid only while the model lives and
// its section and card lists are left unchanged; a copy of the model needs its own call.
std::vector<const HomeCard*> HomeModel::Cards() const {
    std::vector<const HomeCard*> cards;
    for (const auto& s : Sections)
        for (const auto& c : s.Cards)
            cards.push_back(&c);
    return cards;
}

// The missing and expired cases return before the role switch, so those pages carry text only: no
// sections, no search and no footer. The page builders may therefore rely on a principal being
// present.
HomeModel HomeModel::For(const HomeInput* x) {
    HomeModel m;
    if (!x || !x->Who) {
        m.GreetingNo = "Du er ikke logget inn.";
        return m;
    }
    if (x->Who->Expired(x->Now)) {
        // A guest is told to ask for a new link, while the other roles are told that the account
        // has ended.
        if (x->Who->Role() == Role::Gjest) {
            m.GreetingNo = "Lenken har gått ut.";
            m.LeadNo = "Be firmaet som delte huset om en ny lenke.";
        } else {
            m.GreetingNo = "Kontoen er avsluttet.";
            m.LeadNo = "Ta kontakt med firmaet ditt.";
        }
        return m;
    }
    switch (x->Who->Role()) {
        case Role::Business:
            Firm(*x, m);
            break;
        case Role::Prosjektleder:
            Leader(*x, m);
            break;
        case Role::Arbeider:
            Worker(*x, m);
            break;
        case Role::Privat:
            Private(*x, m);
            break;
        // Takes guests and also a role value outside the enumeration. For such a value InShowcase
        // answers false, so the page shows no house.
        default:
            Guest(*x, m);
    }
    // Added after the role page and for staff alone; with nothing waiting, the footer stays
    // absent.
    if (IsStaff(*x) && x->Unsent > 0) m.FooterNo = "Ikke sendt: " + std::to_string(x->Unsent);
    return m;
}

// Lists the firm's projects, then a second section for running the firm. The count in the heading
// is taken before the list is moved into the section, and it leaves out the card for a new
// project.
void HomeModel::Firm(const HomeInput& x, HomeModel& m) {
    m.GreetingNo = FirmName(x) + ".";
    m.LeadNo = "Alt i firmaet.";
    m.ShowSearch = true;
    std::vector<HomeCard> projects = Projects(x, true);
    HomeSection& section = Section(m, "prosjekter", "Prosjekter (" + std::to_string(projects.size()) + ")",
                                   "Firmaet har ingen prosjekter ennå.");
    section.Cards = std::move(projects);
    section.Cards.push_back(NewProject());
    // Appending a section may reallocate the list, so the earlier `section` reference must not be
    // used from here on.
    HomeSection& firm = Section(m, "firmaet", "Firmaet", std::nullopt);
    firm.Cards = {Members(x), Prices(), Sales(x)};
}

void HomeModel::Leader(const HomeInput& x, HomeModel& m) {
    m.GreetingNo = "Hei " + FirstName(x.Who) + ".";
    m.ShowSearch = true;
    std::vector<HomeCard> projects = Projects(x, true);

    // The project most in need of attention, the first in input order among equals.
    const Project* worst = nullptr;
    int worstCount = 0;
    for (const Project* pr : x.Projects) {
        if (!pr || !Access::InProject(x.Who, pr, x.Now)) continue;
        const int open = OpenDeviations(*pr);
        if (!worst || open > worstCount) {
            worst = pr;
            worstCount = open;
        }
    }
    if (worst && worstCount > 0) {
        m.LeadNo = NameOf(*worst) + ": " + AvvikBoard::OpenCountNo(static_cast<size_t>(worstCount)) + ".";
    } else {
        m.LeadNo =
            projects.empty() ? "Du er ikke satt på noe prosjekt ennå." : "Velg et prosjekt for å begynne.";
    }

    HomeSection& mine = Section(m, "prosjekter", "Dine prosjekter (" + std::to_string(projects.size()) + ")",
                                "Du er ikke satt på noe prosjekt ennå.");
    mine.Cards = std::move(projects);
    if (Access::Allows(x.Who, Can::CreateProject, x.Now)) mine.Cards.push_back(NewProject());
    HomeSection& sales = Section(m, "salg", "Salg", std::nullopt);
    sales.Cards.push_back(Sales(x));
    if (Access::Allows(x.Who, Can::EditPriceList, x.Now)) sales.Cards.push_back(Prices());
    Section(m, "folk", "Folk", std::nullopt).Cards.push_back(Members(x));
}

// Asks for cards without the arrival status, so each card instead tells how many deviations are
// assigned to the worker.
void HomeModel::Worker(const HomeInput& x, HomeModel& m) {
    m.GreetingNo = "Hei " + FirstName(x.Who) + ".";
    std::vector<HomeCard> projects = Projects(x, false);
    m.LeadNo = projects.empty() ? "Du er ikke satt på noe prosjekt ennå. Prosjektlederen setter deg på."
                                : "Dine prosjekter.";
    // A worker with a single project gets one large card; with two or more, all stay small.
    if (projects.size() == 1) projects.front().Large = true;
    Section(m, "prosjekter", "Dine prosjekter", "Ingen prosjekter å vise.").Cards = std::move(projects);
}

// Splits the houses the account may enter into those given to it and those that are merely public.
void HomeModel::Private(const HomeInput& x, HomeModel& m) {
    m.GreetingNo = "Hei " + FirstName(x.Who) + ".";
    m.LeadNo = "Ditt hus, og det du vurderer.";
    const auto& given = x.Who->Konto()->Visningshus;
    std::vector<const Showcase*> mine, explore;
    for (const Showcase* s : x.Showcases) {
        if (!s || !Access::InShowcase(x.Who, s, x.Now)) continue;
        // Being given the house is tested first, so a house that is both given and public is
        // listed once, as the account's own.
        if (std::find(given.begin(), given.end(), s->Id) != given.end()) {
            mine.push_back(s);
        } else if (s->Offentlig) {
            explore.push_back(s);
        }
    }
    HomeSection& house = Section(m, "hus", "Mitt hus",
                                 "Du har ingen hus ennå. Når et firma deler et hus med deg, ligger det her.");
    for (const Showcase* s : mine)
        house.Cards.push_back(House(x, *s, mine.size() == 1));
    // The section for public houses is left out when there are none, while the account's own
    // section always stands and shows its empty text.
    if (!explore.empty()) {
        HomeSection& more = Section(m, "utforsk", "Utforsk", std::nullopt);
        for (const Showcase* s : explore)
            more.Cards.push_back(House(x, *s, false));
    }
}

// Shows one house, the first that InShowcase accepts. If the house is gone from the input, the
// lead and the empty text say so.
void HomeModel::Guest(const HomeInput& x, HomeModel& m) {
    const Showcase* house = nullptr;
    for (const Showcase* s : x.Showcases) {
        if (s && Access::InShowcase(x.Who, s, x.Now)) {
            house = s;
            break;
        }
    }
    m.GreetingNo = "Velkommen.";
    m.LeadNo = house ? FirmName(x) + " har delt " + house->NavnNo + " med deg." : "Huset finnes ikke lenger.";
    // With 90 minutes left the line reads "Lenken varer i 1 t 30 min."; a principal without an end
    // time gets no line.
    if (x.Who->ExpiresAt()) m.SessionNo = "Lenken varer i " + Duration(*x.Who->ExpiresAt() - x.Now) + ".";
    HomeSection& section = Section(m, "hus", "Huset", "Huset finnes ikke lenger.");
    if (house) section.Cards.push_back(House(x, *house, true));
}

std::vector<HomeCard> HomeModel::Projects(const HomeInput& x, bool withStatus) {
    struct Ranked {
        const Project* pr;
        int open;
        bool hasModel;
        std::string key;
    };
    std::vector<Ranked> ranked;
    for (const Project* pr : x.Projects) {
        if (!pr || !Access::InProject(x.Who, pr, x.Now)) continue;
        ranked.push_back({pr, OpenDeviations(*pr), HasModel(x, *pr), Org::NorskKey(NameOf(*pr))});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.open != b.open) return a.open > b.open;
        if (a.hasModel != b.hasModel) return a.hasModel;
        return a.key < b.key;
    });
    std::vector<HomeCard> cards;
    for (const auto& r : ranked)
        cards.push_back(ProjectCard(x, *r.pr, withStatus));
    return cards;
}

HomeCard HomeModel::ProjectCard(const HomeInput& x, const Project& pr, bool withStatus) {
    HomeCard c;
    c.Id = pr.Id;
    c.Action = HomeAction::OpenProject;
    c.TitleNo = NameOf(pr);
    c.SubtitleNo = pr.AddressNo.value_or("");
    c.MetaNo = pr.Id;
    c.SearchText = c.TitleNo + " " + c.SubtitleNo + " " + pr.Id;
    const bool hasModel = HasModel(x, pr);
    c.Enabled = hasModel;
    if (!hasModel)
        c.DisabledReasonNo =
            "Modellen til " + c.TitleNo + " er ikke publisert ennå. Den lastes ned når den er publisert.";

    const int open = OpenDeviations(pr);
    const PaaProsjektPtr membership = x.Who ? pr.ActiveMemberOf(x.Who->UserId(), x.Now) : nullptr;
    if (membership && membership->ErBas) {
        c.BadgeNo = "bas";
        c.BadgeIsBas = true;
    } else if (withStatus && open > 0) {
        c.BadgeNo = std::to_string(open) + " avvik";
    }

    if (!hasModel) {
        c.StatusNo = "Modellen er ikke i appen ennå";
    } else if (withStatus) {
        c.StatusNo = x.ArrivalNo ? x.ArrivalNo(pr) : std::nullopt;
    } else if (x.Who) {
        // Deviations carry their owner by name, as they are shown.
        const size_t mine = pr.Avvik().For(x.Who->Konto()->Navn).size();
        if (mine > 0) c.StatusNo = std::to_string(mine) + " avvik til deg";
    }
    return c;
}

HomeCard HomeModel::House(const HomeInput& x, const Showcase& s, bool large) {
    HomeCard c;
    c.Id = s.Id;
    c.Action = HomeAction::OpenHouse;
    c.TitleNo = s.NavnNo;
    c.SubtitleNo = s.AdresseNo;
    c.SearchText = s.NavnNo + " " + s.AdresseNo;
    c.Large = large;
    // The reason is written only when the card is disabled, so the two fields always agree.
    c.Enabled = x.HouseHasModel ? x.HouseHasModel(s) : true;
    if (!c.Enabled) c.DisabledReasonNo = "Modellen til " + s.NavnNo + " er ikke i appen ennå.";
    return c;
}

HomeCard HomeModel::NewProject() {
    HomeCard c;
    c.Id = "nytt-prosjekt";
    c.Action = HomeAction::NewProject;
    c.TitleNo = "Nytt prosjekt";
    c.SubtitleNo = "Last opp modellfila";
    c.Enabled = false;
    c.DisabledReasonNo = "Nye prosjekter legges inn av firmaet hos tjenesten.";
    return c;
}

HomeCard HomeModel::Members(const HomeInput& x) {
    HomeCard c;
    c.Id = "underkontoer";
    c.Action = HomeAction::Members;
    c.TitleNo = "Underkontoer";
    c.SubtitleNo = "Prosjektledere og arbeidere";
    // The conditional makes a new optional, and binding it to a const reference keeps it alive to
    // the end of the method.
    const auto& firm = x.Who ? x.Who->BusinessId() : std::nullopt;
    int count = 0;
    for (const Konto* k : x.Kontoer)
        if (k && firm && k->FirmaId == firm && k->Rolle != Role::Business && k->ActiveAt(x.Now)) ++count;
    c.MetaNo = std::to_string(count);
    return c;
}

HomeCard HomeModel::Prices() {
    HomeCard c;
    c.Id = "priser";
    c.Action = HomeAction::Prices;
    c.TitleNo = "Priser";
    c.SubtitleNo = "Prislisten og tilvalg";
    return c;
}

HomeCard HomeModel::Sales(const HomeInput& x) {
    HomeCard c;
    c.Id = "salg";
    c.Action = HomeAction::Sales;
    c.TitleNo = "Salg";
    c.SubtitleNo = "Visningshus og AR-lenker";
    const auto& firm = x.Who ? x.Who->BusinessId() : std::nullopt;
    int houses = 0, links = 0;
    for (const Showcase* s : x.Showcases)
        if (s && firm && s->FirmaId == *firm) ++houses;
    for (const GuestInvite* i : x.Invitations)
        if (i && firm && i->BusinessId == *firm && !i->RedeemedAt && i->ExpiresAt > x.Now) ++links;
    c.StatusNo = std::to_string(houses) + " visningshus · " + std::to_string(links) + " aktive lenker";
    return c;
}

// The returned reference holds only until the next section is appended, so fill one section before
// asking for another.
HomeSection& HomeModel::Section(HomeModel& m, std::string key, std::string heading,
                                std::optional<std::string> empty) {
    m.Sections.push_back({std::move(key), std::move(heading), {}, std::move(empty)});
    return m.Sections.back();
}

std::string HomeModel::FirstName(const PrincipalPtr& p) {
    if (!p) return "";
    const std::string& name = p->Konto()->Navn;
    const size_t space = name.find(' ');
    // "Anne Marie" gives "Anne". A name that begins with a space is returned whole, since cutting
    // there would leave nothing.
    return space == std::string::npos || space == 0 ? name : name.substr(0, space);
}

// Whole hours are split off first and the rest is cut down to minutes: 125 min 40 s gives 2 and 5,
// so "2 t 5 min". A part that is zero is left out.
std::string HomeModel::Duration(TimeSpan t) {
    if (t.Ticks() <= 0) return "0 min";
    const int64_t hours = t.Ticks() / TimeSpan::TicksPerHour;
    const int64_t minutes = t.Ticks() % TimeSpan::TicksPerHour / TimeSpan::TicksPerMinute;
    if (hours > 0 && minutes > 0) return std::to_string(hours) + " t " + std::to_string(minutes) + " min";
    if (hours > 0) return std::to_string(hours) + " t";
    if (minutes > 0) return std::to_string(minutes) + " min";
    // Reached only with a positive time below one minute, which is thus kept apart from "0 min".
    return "under 1 min";
}

}  // namespace tommerly::core
