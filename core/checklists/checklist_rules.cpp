#include "core/checklists/checklist_rules.h"

#include <cmath>

#include "core/checking/tolerances.h"
#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

const Tol* RowOf(const ChecklistItem& item) {
    return Tolerances::Get(item.ToleranceKey.value_or(""));
}

}  // namespace

bool ChecklistRules::MayAutoFlag(const ChecklistItem* item) {
    if (!item || item->Method != Method::Ar) return false;
    const Tol* row = RowOf(*item);
    return !row || row->AppCanAdjudicate;
}

bool ChecklistRules::MayAutoPass(const ChecklistItem* item) {
    if (!MayAutoFlag(item)) return false;
    const Tol* row = RowOf(*item);
    return row && row->PlusMinusMm >= ArFloorMm;
}

bool ChecklistRules::WorthFlagging(double deviationMm) {
    return std::fabs(deviationMm) >= ArFloorMm;
}

std::string ChecklistRules::Wording(const Delta& d, bool atHandover) {
    switch (d.Grade()) {
        case Grade::Ok:
            return "Innenfor forventet mål.";
        case Grade::Warn:
        case Grade::Bad:
            return atHandover ? "Avvik " + d.Text() + " mot prosjektert mål."
                              : d.Text() + ". " + MidBuildWording;
        case Grade::Unknown:
            break;
    }
    return "Ingen prosjektert verdi å sammenligne mot.";
}

bool ChecklistRules::CanClose(const ChecklistItem* item, const ChecklistAnswer* a) {
    if (!item || !a || a->Answer == Answer::Ubesvart) return false;
    if (a->Answer == Answer::IkkeRelevant) return true;
    return (!item->PhotoRequired || a->HasPhoto) && (item->Method != Method::Maal || a->ValueMm.has_value());
}

std::optional<std::string> ChecklistRules::BlockedReason(const ChecklistItem* item,
                                                         const ChecklistAnswer* a) {
    if (!a || a->Answer == Answer::Ubesvart) return "Ikke besvart.";
    if (a->Answer == Answer::IkkeRelevant) return std::nullopt;
    if (!item) return std::nullopt;
    if (item->PhotoRequired && !a->HasPhoto)
        return "Mangler foto. Skjult arbeid må dokumenteres før det lukkes.";
    if (item->Method == Method::Maal && !a->ValueMm) {
        // A point that names no instrument would otherwise read "Mangler måleverdi. ."
        if (!item->InstrumentNo || Unicode::IsBlank(*item->InstrumentNo)) return "Mangler måleverdi.";
        return "Mangler måleverdi. " + *item->InstrumentNo + ".";
    }
    return std::nullopt;
}

}  // namespace tommerly::core
