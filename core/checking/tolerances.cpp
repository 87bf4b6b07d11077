/*
 * Holds the tolerance rows in one function-local static, so row pointers from Get stay valid while
 * the program runs.
 */
#include "core/checking/tolerances.h"

namespace tommerly::core {

const std::vector<Tol>& Tolerances::U2() {
    // With OverMm set, the limit scales: "lodd" allows 10 mm over 3000, so 5 mm over 1500.
    static const std::vector<Tol> table{
        {"opening", "Vindus-/døråpning", 5, std::nullopt, "Mål lysåpning mot modulmål", true},
        {"lodd", "Vegg i lodd", 10, 3000, "Laser eller 2 m rettholt med libelle", false},
        {"vater", "Vegg i vater", 5, 3000, "Laser eller vater", false},
        {"planhet", "Planhet vegg", 5, 2000, "Rettholt", false},
        {"cc", "Stenderavstand c/c 600", 10, std::nullopt, "Målebånd", false},
        {"vinkel", "Hjørne 90°", 3, 1000, "3-4-5 eller diagonalmål", false},
        {"hoyde", "Høydeavvik bjelkelag", 8, 4000, "Laser eller snor", false},
    };
    return table;
}

const Tol* Tolerances::Get(std::string_view key) {
    for (const Tol& row : U2())
        if (row.Key == key) return &row;
    // Check::Evaluate accepts this null and grades Unknown.
    return nullptr;
}

}  // namespace tommerly::core
