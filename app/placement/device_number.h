#pragma once

#include <string>

namespace tommerly::app {

// "F0", "F1", "F2" for the person reading the phone: exactly `decimals` decimals, rounded as the invariant
// fixed form rounds, with the device's decimal mark and minus sign.
std::string DeviceFixed(double v, int decimals);

}  // namespace tommerly::app
