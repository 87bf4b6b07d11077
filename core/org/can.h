#pragma once

#include <cstdint>

namespace tommerly::core {

// The permissions. The first nine are project-scoped, the rest account-scoped.
enum class Can : int32_t {
    ViewProject = 0,
    RecordObservation = 1,
    AddNote = 2,
    ViewOthersNotes = 3,
    CloseAvvik = 4,
    PublishVersion = 5,
    AssignWork = 6,
    StaffProject = 7,
    AssignBas = 8,
    ViewShowcase = 9,
    ViewCatalogue = 10,
    ConfigureTilvalg = 11,
    ViewEstimatedPrice = 12,
    ViewCostPrice = 13,
    EditPriceList = 14,
    InviteGuest = 15,
    InviteMember = 16,
    ManageMembers = 17,
    CreateProject = 18,
};

inline constexpr int CanCount = 19;

}  // namespace tommerly::core
