/*
 * Turns a recorded check into a deviation entry with a ready-made sentence. From filters the
 * observation, decides whether the last grading belongs to it, and passes the outcome to NameOf
 * and Text. The two number helpers write the millimetres for that sentence.
 */
#include "app/screens/features/recorded_avvik.h"

#include <cmath>

#include "app/screens/scope/scope_ladder.h"
#include "core/common/invariant_number.h"
#include "core/common/nb_no_number.h"

namespace tommerly::app {
namespace {

// "1187", "1187,5": at most one decimal, a decimal comma.
std::string Mm(double v) {
    return core::NbNoNumber::WithDecimalComma(core::InvariantNumber::UpTo(v, 1)) + " mm";
}

// "+3,5 mm", "−3 mm", "0 mm": the sign follows the value as written, so −0,04 never reads "−0 mm".
std::string SignedMm(double v) {
    const std::string digits = core::InvariantNumber::UpTo(std::fabs(v), 1);
    const std::string sign = digits == "0" ? "" : v > 0 ? "+" : "\u2212";
    return sign + core::NbNoNumber::WithDecimalComma(digits) + " mm";
}

}  // namespace

std::optional<RecordedAvvik> RecordedAvvik::From(const core::Observation& o, core::ElementPtr element,
                                                 const std::optional<core::Delta>& lastDelta) {
    if (o.Scope || o.Verdict != core::Verdict::Avvik) return std::nullopt;
    std::optional<core::Delta> delta;
    // The doubles are compared exactly: a grading of 1187 is dropped for an observation of 1187.5.
    // DeviationMm then stays empty and the text takes its form without a specified size.
    if (lastDelta && o.MeasuredMm && lastDelta->MeasuredMm() == *o.MeasuredMm) delta = lastDelta;
    RecordedAvvik a;
    a.Element = std::move(element);
    if (delta) a.DeviationMm = delta->DeviationMm();
    // The name is read from a.Element because `element` was moved from above and is now empty.
    a.TextNo = Text(NameOf(a.Element.get(), o.ElementId), o.MeasuredMm, delta);
    return a;
}

std::string RecordedAvvik::NameOf(const core::Element* e, int32_t id) {
    if (e && !e->LabelNo.empty()) {
        // The conditional yields a temporary string, which the const reference keeps alive to the
        // end of the block.
        const std::string& mark = e->Spec ? e->Spec->Mark : std::string();
        return mark.empty() ? e->LabelNo : e->LabelNo + " (" + mark + ")";
    }
    if (e) {
        // Node stands in for an empty Name. If the prettied result is empty too, the id below is
        // used.
        std::string name = ScopeLadder::Pretty(e->Name.empty() ? e->Node : e->Name);
        if (!name.empty()) return name;
    }
    return "element " + std::to_string(id);
}

std::string RecordedAvvik::Text(const std::string& name, std::optional<double> measuredMm,
                                const std::optional<core::Delta>& delta) {
    // The missing measurement is tested first, so it decides the text even if a delta is given.
    if (!measuredMm) return name + ": avvik uten målt verdi";
    if (!delta) return name + ": målt " + Mm(*measuredMm) + ", ingen prosjektert verdi å sammenligne mot";
    return name + ": målt " + Mm(delta->MeasuredMm()) + ", prosjektert " + Mm(delta->SpecifiedMm()) +
           ", avvik " + SignedMm(delta->DeviationMm());
}

}  // namespace tommerly::app
