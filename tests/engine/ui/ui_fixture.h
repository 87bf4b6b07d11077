#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine::testing {

// A canvas at the reference size (one pixel per unit) with an event system, and a finger to press with.
class UiFixture : public ::testing::Test {
  protected:
    UiFixture() {
        platform.Log.SetPrinting(false);
        platform.Screen.Width = 390;
        platform.Screen.Height = 844;
        world = std::make_unique<World>(platform);
        canvasObject = world->CreateObject("UI");
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<GraphicRaycaster>();
        GameObject* es = canvasObject->CreateChild("EventSystem");
        events = es->AddComponent<EventSystem>();
        es->AddComponent<PointerInputModule>();
        world->Step(1.0f / 60);
    }

    // An image anchored at the parent's top-left corner, placed at (x, y) with y downward.
    Image* Box(GameObject& parent, const std::string& name, float x, float y, float w, float h) {
        GameObject* o = parent.CreateChild(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->AnchorAt({0, 1});
        rt->AnchoredPosition = {x, -y};
        rt->SizeDelta = {w, h};
        return o->AddComponent<Image>();
    }

    // Steps one frame with the finger in `phase` at (x, y) in canvas units counted from the top-left.
    void Finger(TouchPhase phase, float x, float y, int id = 0) {
        const glm::vec2 at(x, 844 - y);
        Touch t{id, at, at - _last, phase};
        _last = at;
        platform.Input.SetTouches({t});
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world->Step(1.0f / 60);
            platform.Input.EndFrame();
        }
    }
    // Press at one point and release at another, moving there in `moves` steps.
    void Tap(float x, float y, float toX, float toY, int moves = 1) {
        Finger(TouchPhase::Began, x, y);
        for (int i = 1; i <= moves; ++i)
            Finger(TouchPhase::Moved, x + (toX - x) * float(i) / float(moves),
                   y + (toY - y) * float(i) / float(moves));
        Finger(TouchPhase::Ended, toX, toY);
    }

    Platform platform;
    std::unique_ptr<World> world;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;

  private:
    glm::vec2 _last{0};
};

}  // namespace tommerly::engine::testing
