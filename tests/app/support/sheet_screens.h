#pragma once

#include <optional>

#include "app/support/screen_harness.h"
#include "core/common/date_time_offset.h"
#include "core/common/time_span.h"
#include "core/pricing/price_list.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {
class AppRoot;
class BackKey;
class MembersUi;
class SalesUi;
}  // namespace tommerly::app

namespace tommerly::testing {

// The booted scene with a members sheet and a sales sheet of the test's own on the screen canvas (the one
// the scene has, or one made here under the root when it has none), the sales sheet reading the
// workspace's price list (an empty one until a test gives one). The back key is the scene's own.
class SheetScreens : public ScreenHarness {
  public:
    // The device's clock stands still at `Now` (local time, +02:00) unless a test moves it.
    SheetScreens();
    static inline const core::DateTimeOffset Now =
        core::DateTimeOffset::FromParts(2025, 6, 2, 10, 0, 0, core::TimeSpan::FromHours(2));

    // The workspace's price list from now on; none is no list at all.
    void UsePrices(std::optional<core::PriceList> list);

    app::AppRoot* App = nullptr;
    engine::GameObject* Canvas = nullptr;
    app::MembersUi* Members = nullptr;
    app::SalesUi* Sales = nullptr;
    app::BackKey* BackKey = nullptr;

    // Signs in the persona with this chip label ("Firma", "Prosjektleder", …) and lets a frame pass.
    void SignIn(const std::string& label);
};

}  // namespace tommerly::testing
