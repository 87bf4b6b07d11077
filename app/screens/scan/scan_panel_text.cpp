#include "app/screens/scan/scan_panel_text.h"

namespace tommerly::app {

ScanPanelText ScanPanelText::For(ScanFlow::State state, const std::string& progress,
                                 const std::string& refusal, const std::string& found, bool halfTurnOpen) {
    using S = ScanFlow::State;
    switch (state) {
        case S::NoDepth:
            return {"Telefonen gir ikke dybde",
                    "Skanning trenger dybde fra kameraet. Sett to punkter i stedet.",
                    {Cancel, TwoPoints}};
        case S::Found:
            return {found,
                    halfTurnOpen
                        ? "Bunnsvillene passer begge veier. Står huset motsatt vei, trykk Snu 180° etterpå."
                        : "Bruk plasseringen, eller skann mer for å gjøre den sikrere.",
                    {Accept, More, TwoPoints}};
        case S::Scanning:
        case S::Idle:
            break;
    }
    return {"Skann bunnsvill eller fundament",
            progress + ". " + (refusal.empty() ? "Gå langs bunnsvillen og hold den midt i bildet." : refusal),
            {Cancel, TwoPoints}};
}

}  // namespace tommerly::app
