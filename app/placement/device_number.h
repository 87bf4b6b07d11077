#pragma once

#include <string>

namespace tommerly::app {

// "F0", "F1", "F2" for the person reading the phone: exactly `decimals` decimals, rounded as the invariant
// fixed form rounds, with the device's decimal mark and minus sign.
std::string DeviceFixed(double v, int decimals);

// The same for a value shown beside a refusal because it is below `limit` (or above it): with as many more
// decimals as it takes (up to three more) for the text not to read as the limit or beyond it, and past
// that rounded towards the refused side, so that the number never contradicts the rule.
std::string DeviceFixedBelow(double v, double limit, int decimals);
std::string DeviceFixedAbove(double v, double limit, int decimals);

}  // namespace tommerly::app
