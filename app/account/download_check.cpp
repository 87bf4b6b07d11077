#include "app/account/download_check.h"

namespace tommerly::app {

std::optional<std::string> DownloadCheck::SentenceNo(bool hasOld) const {
    std::string why;
    switch (Problem) {
        case Fault::None:
            return std::nullopt;
        case Fault::Missing:
            why = File + " kom ikke fram";
            break;
        case Fault::WrongSize:
            why = File + " har feil størrelse";
            break;
        case Fault::WrongHash:
            why = File + " stemmer ikke med sjekksummen";
            break;
        case Fault::NotStored:
            why = File + " kunne ikke lagres på enheten";
            break;
    }
    return "Den nye modellpakken ble ikke tatt i bruk: " + why + "." +
           (hasOld ? " Den forrige åpnes fortsatt." : "");
}

}  // namespace tommerly::app
