#include "app/placement/device_number.h"

#include <gtest/gtest.h>

#include "core/common/device_culture.h"

namespace tommerly::app {
namespace {

// A number shown beside a refusal reads on the refused side of the limit, however close to it the value is.
TEST(DeviceNumber, ANumberBesideARefusalNeverReadsAsTheLimit) {
    core::DeviceCulture::Set(",", "\u2212");
    struct Case {
        double value, limit;
        bool below;  // the rule refuses values below the limit (else above it)
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {1.9, 2.0, true, 1, "1,9"},   // well below: as usual
        {1.9f, 2.0, true, 1, "1,9"},  // a float just under 1.9 still reads 1,9
        {1.94, 2.0, true, 1, "1,9"},
        {1.95, 2.0, true, 1, "1,9"},    // the double nearest 1.95 lies below it
        {1.95f, 2.0, true, 1, "1,95"},  // a float just above 1.95 would read 2,0
        {1.96f, 2.0, true, 1, "1,96"},
        {1.996, 2.0, true, 1, "1,996"},        // 2,0 and 2,00 would both read as the limit
        {1.99999999, 2.0, true, 1, "1,9999"},  // still 2 with three more decimals: rounded down
        {0.25, 2.0, true, 1, "0,3"},           // far from the limit, the usual rounding (ties away from zero)
        {60.0, 50.0, false, 0, "60"},          // above: as usual
        {50.4, 50.0, false, 0, "50,4"},        // would read 50
        {50.04, 50.0, false, 0, "50,04"},
        {50.0000001, 50.0, false, 0, "50,001"},  // rounded up
        {49.0, 50.0, false, 0, "49"},            // not refused at all: shown as it is
    };
    for (const Case& c : cases) {
        const std::string shown = c.below ? DeviceFixedBelow(c.value, c.limit, c.decimals)
                                          : DeviceFixedAbove(c.value, c.limit, c.decimals);
        EXPECT_EQ(shown, c.shown) << c.value << (c.below ? " below " : " above ") << c.limit;
    }
    core::DeviceCulture::Reset();
}

}  // namespace
}  // namespace tommerly::app
