#include "app/screens/kit/event_system_shim.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"

namespace tommerly::app {

void EventSystemShim::Awake() {
    if (engine::EventSystem::Current(GetWorld())) return;
    engine::GameObject* o = Object().CreateChild("EventSystem");
    o->AddComponent<engine::EventSystem>();
    o->AddComponent<engine::PointerInputModule>();
}

}  // namespace tommerly::app
