#include "app/support/sheet_screens.h"

#include <stdexcept>

#include "app/screens/back/back_key.h"
#include "app/screens/members/members_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/shell/app_root.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"

namespace tommerly::testing {

using engine::GameObject;

SheetScreens::SheetScreens() {
    Platform.Clock.Freeze(Now);
    // The app package itself, so that the fonts are there and loading goes as on a phone: nothing opens the
    // check screen's log panel over the sheets.
    Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    App = &Boot();
    GameObject& root = App->Object();
    Canvas = root.FindChild("UI");
    if (!Canvas) {
        Canvas = root.CreateChild("UI");
        Canvas->AddComponent<engine::Canvas>();
        Canvas->AddComponent<engine::GraphicRaycaster>();
        GameObject* events = Canvas->CreateChild("EventSystem");
        events->AddComponent<engine::EventSystem>();
        events->AddComponent<engine::PointerInputModule>();
    }
    GameObject* screens = root.CreateChild("Test sheets");
    Members = screens->AddComponent<app::MembersUi>(&App->SignedIn());
    Members->Build(*Canvas);
    UsePrices(core::PriceList{});
    Sales = screens->AddComponent<app::SalesUi>(&App->SignedIn(), &App->Work());
    Sales->Build(*Canvas);
    BackKey = World->FindComponent<app::BackKey>(true);
    Step();
}

void SheetScreens::UsePrices(std::optional<core::PriceList> list) {
    App->Work().UsePrices(std::move(list));
}

void SheetScreens::SignIn(const std::string& label) {
    const auto& personas = App->Dev().Personas;
    // SetPersona takes a position: a label found third gives 2. Of equal labels the first wins.
    for (size_t i = 0; i < personas.size(); ++i) {
        if (personas[i].Label == label) {
            App->SetPersona(static_cast<int>(i));
            Step();
            return;
        }
    }
    throw std::invalid_argument("SheetScreens::SignIn(): no persona " + label);
}

}  // namespace tommerly::testing
