/*
 * Formats a placement uncertainty and flags large ones.
 */
#include "app/screens/check/uncertainty_line.h"

#include "app/placement/device_number.h"

namespace tommerly::app {

UncertaintyLine UncertaintyLine::For(float confidenceMm) {
    // The negated test catches NaN as well as negative values.
    if (!(confidenceMm >= 0)) return {"ikke plassert", false};
    return {"\u00B1" + DeviceFixed(confidenceMm, 0) + " mm", confidenceMm > TooLargeAboveMm};
}

}  // namespace tommerly::app
