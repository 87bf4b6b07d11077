/*
 * Answers three questions about a tab, each with its own switch: the text on its button, the
 * suffix of its screen's object name, and whether the signed-in principal gets the button. The
 * switches have no default, so a value outside the enum drops through to an empty text or to
 * false.
 */
#include "app/screens/features/feature_tab.h"

namespace tommerly::app {

const char* TabLabel(Tab t) {
    switch (t) {
        case Tab::Kontroll:
            return "Kontroll";
        case Tab::Sjekkliste:
            return "Sjekk";
        case Tab::Avvik:
            return "Avvik";
        case Tab::Tilvalg:
            return "Tilvalg";
        case Tab::Ks:
            return "KS";
        case Tab::Innstillinger:
            return "Priser";
    }
    return "";
}

const char* TabScreenName(Tab t) {
    switch (t) {
        case Tab::Kontroll:
            return "";
        case Tab::Sjekkliste:
            return "Sjekkliste";
        case Tab::Avvik:
            return "Avvik";
        case Tab::Tilvalg:
            return "Tilvalg";
        case Tab::Ks:
            return "KS";
        case Tab::Innstillinger:
            return "Innstillinger";
    }
    return "";
}

bool TabShown(Tab t, bool projectOpen, const std::function<bool(core::Can)>& may) {
    using core::Can;
    // The rights are asked afresh on each call and nothing is kept. Tilvalg and Innstillinger
    // ignore `projectOpen`, so they can show with no project open.
    switch (t) {
        case Tab::Kontroll:
            return may(Can::ViewProject) || may(Can::ViewShowcase);
        case Tab::Sjekkliste:
        case Tab::Avvik:
            return projectOpen && may(Can::RecordObservation);
        case Tab::Tilvalg:
            return may(Can::ConfigureTilvalg);
        case Tab::Ks:
            return projectOpen && may(Can::ViewProject);
        case Tab::Innstillinger:
            return may(Can::EditPriceList);
    }
    return false;
}

}  // namespace tommerly::app
