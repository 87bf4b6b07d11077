#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <vector>

#include "engine/platform/side_pane.h"

namespace tommerly::engine {

class Platform;
class SimulatedArDevice;

// The simulated site seen from above, beside the phone's screen: the real house's footprint where it
// stands, the ground the phone has found, the person with the way they face and the camera's view, the
// points set so far and, once placed, the outline of the placed model. It is the simulator's picture, not
// the app's: the app never draws it and the phone build has none. What the app has set is given to it
// (`Given`) in the AR session's space, which the pane turns back into the site's. A click walks the person
// to the clicked spot. x runs to the right and z up the picture (yaw 0 faces up).
class SitePane : public SidePane {
  public:
    // What the person has set, in session space.
    struct Marks {
        std::vector<glm::vec3> Points;   // anchor points set, in order
        std::optional<glm::vec3> Aimed;  // aimed, not yet set
        std::vector<glm::vec3> Outline;  // the placed model's footprint, a closed outline; empty before
        // A point of the house picked to be set next, in the house's own axes (metres): the pane shows it
        // where it really stands, the spot to walk to.
        std::optional<glm::vec3> Picked;
    };

    // The platform gives the phone screen's shape, for the camera's view.
    SitePane(SimulatedArDevice& device, const Platform& platform) : _device(device), _platform(platform) {}

    // Asked for every picture; none gives no marks.
    std::function<Marks()> Given;

    // How site metres map to a picture of `size` pixels: the house with room round it, and the person when
    // they stand beyond that. It keeps still while the person walks near the house.
    struct Frame {
        glm::vec2 CentreXz{0};
        float PixelsPerMetre = 1;
        glm::ivec2 Size{0};
        glm::vec2 ToPixel(glm::vec3 site) const;
        glm::vec3 ToSite(glm::vec2 pixel) const;  // on the ground
    };
    Frame FrameFor(glm::ivec2 size) const;

    void Paint(Texture& into) override;
    // Walks the person to the spot under the click, on the ground.
    void Click(glm::vec2 pixel, glm::ivec2 size) override;

  private:
    std::vector<glm::vec3> HouseOutline() const;

    SimulatedArDevice& _device;
    const Platform& _platform;
};

}  // namespace tommerly::engine
