#include "app/screens/drawing/ar_readiness.h"

namespace tommerly::app {

const char* ArReadiness::BrowserWithoutAr() {
    return "Denne nettleseren kan ikke vise AR. Åpne siden i Chrome på en Android-telefon med Google "
           "Play-tjenester for AR for å sette punktene. Tegningen og resten av appen virker her.";
}

std::optional<std::string> ArReadiness::WhyNot(engine::ArSessionState state, engine::NotTrackingReason reason,
                                               bool framesBound, std::optional<double> secondsSinceFrame,
                                               bool inBrowser) {
    using engine::ArSessionState;
    using engine::NotTrackingReason;
    if (inBrowser && state == ArSessionState::Unsupported) return BrowserWithoutAr();
    if (inBrowser && state == ArSessionState::Ready)
        return "Kameraet for AR er ikke åpnet ennå. Trykk igjen, og gi nettleseren lov til å bruke kameraet.";
    switch (state) {
        case ArSessionState::NeedsInstall:
        case ArSessionState::Installing:
            return "Google Play-tjenester for AR må installeres før punktene kan settes.";
        case ArSessionState::Unsupported:
            return "Denne telefonen støtter ikke AR, så punktet kan ikke settes her.";
        case ArSessionState::SessionTracking:
            // Tracking can be reported from a stale pose: without fresh pictures the position is a guess.
            if (!framesBound || (secondsSinceFrame && *secondsSinceFrame <= FreshFrameSeconds))
                return std::nullopt;
            return "Kameraet leverer ikke bilder til AR, så telefonen vet ikke hvor den er. Gå ut av "
                   "tegningen og "
                   "inn igjen.";
        default:
            break;
    }
    switch (reason) {
        case NotTrackingReason::Initializing:
        case NotTrackingReason::Relocalizing:
            return "AR finner fortsatt posisjonen. Beveg telefonen rolig fra side til side i noen sekunder, "
                   "og "
                   "trykk igjen.";
        case NotTrackingReason::InsufficientLight:
            return "For lite lys til at telefonen finner posisjonen sin. Prøv der det er lysere.";
        case NotTrackingReason::InsufficientFeatures:
            return "Telefonen ser ikke nok detaljer. Sikt litt mot bakken eller treverket, ikke himmelen, og "
                   "trykk igjen.";
        case NotTrackingReason::ExcessiveMotion:
            return "Telefonen beveget seg for fort. Hold den roligere et øyeblikk, og trykk igjen.";
        case NotTrackingReason::CameraUnavailable:
            return "Kameraet er ikke tilgjengelig. Hvu zorid fått lov til å bruke kameraet?";
        default:
            return "AR har ikke funnet posisjonen ennå. Beveg telefonen rolig rundt deg i noen sekunder, og "
                   "trykk igjen.";
    }
}

}  // namespace tommerly::app
