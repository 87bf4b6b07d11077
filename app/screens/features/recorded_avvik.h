#pragma once

#include <optional>
#include <string>

#include "core/checking/delta.h"
#include "core/checking/observation.h"
#include "core/model/element.h"

namespace tommerly::app {

// A deviation for the board, made from an "Avvik" recorded on a model element in the check screen.
struct RecordedAvvik {
    core::ElementPtr Element;           // may be null when the element is not in the index
    std::optional<double> DeviationMm;  // measured minus specified
    std::string TextNo;

    // From a recorded element observation and the check session's last grading; nothing for an
    // observation that is not an "Avvik" on an element (a scoped answer, "Godkjent"). The grading is used
    // only when it is the grading of the recorded measurement, so a value graded before the user typed
    // another never reaches the board.
    static std::optional<RecordedAvvik> From(const core::Observation& o, core::ElementPtr element,
                                             const std::optional<core::Delta>& lastDelta);

    // The element as the text names it: its label and mark ("Vindu 1190 × 1190 (11-V1)"), else its name
    // with spaces for underscores, else "element " and its id.
    static std::string NameOf(const core::Element* e, int32_t id);
    // "Vindu 1190 × 1190 (11-V1): målt 1187 mm, prosjektert 1190 mm, avvik −3 mm"; without a specified size
    // "…: målt 1187 mm, ingen prosjektert verdi å sammenligne mot"; without a measurement "…: avvik uten
    // målt verdi". Millimetres with at most one decimal and a decimal comma.
    static std::string Text(const std::string& name, std::optional<double> measuredMm,
                            const std::optional<core::Delta>& delta);
};

}  // namespace tommerly::app
