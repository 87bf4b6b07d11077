#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/time_span.h"
#include "core/home/home_input.h"
#include "core/home/home_section.h"

namespace tommerly::core {

// Each role's start page as plain data: greeting, lead sentence, an optional visit-time line and footer, and
// titled sections of cards. Pure; rebuilt whenever the screen is shown or the principal changes.
struct HomeModel {
    std::string GreetingNo;
    std::string LeadNo;
    std::optional<std::string> SessionNo;  // how long a guest link lasts
    std::optional<std::string> FooterNo;
    bool ShowSearch = false;
    std::vector<HomeSection> Sections;

    // The cards of all sections, in section order.
    std::vector<const HomeCard*> Cards() const;

    // The entry point; `x` may be null.
    static HomeModel For(const HomeInput* x);

    // The parts For is made of, one page per role.
    static void Firm(const HomeInput& x, HomeModel& m);
    static void Leader(const HomeInput& x, HomeModel& m);
    static void Worker(const HomeInput& x, HomeModel& m);
    static void Private(const HomeInput& x, HomeModel& m);
    static void Guest(const HomeInput& x, HomeModel& m);
    // The projects the principal may enter, most open deviations first, then those with a model, then by
    // Norwegian name order.
    static std::vector<HomeCard> Projects(const HomeInput& x, bool withStatus);
    static HomeCard ProjectCard(const HomeInput& x, const Project& pr, bool withStatus);
    static HomeCard House(const HomeInput& x, const Showcase& s, bool large);
    static HomeCard NewProject();
    static HomeCard Members(const HomeInput& x);
    static HomeCard Prices();
    static HomeCard Sales(const HomeInput& x);
    // Appends a new section to `m` and returns it.
    static HomeSection& Section(HomeModel& m, std::string key, std::string heading,
                                std::optional<std::string> empty);
    // The account's name up to its first space.
    static std::string FirstName(const PrincipalPtr& p);
    // "7 t 59 min", "2 t", "25 min", "under 1 min", "0 min".
    static std::string Duration(TimeSpan t);
};

}  // namespace tommerly::core
