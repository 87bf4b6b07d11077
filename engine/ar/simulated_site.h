#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ar/pose.h"
#include "engine/physics/ray.h"

namespace tommerly::engine {

class GameObject;
class Platform;
class World;
struct GltfContent;

// The real world behind the simulated AR device: flat ground at y = 0 and whatever stands on it, in the
// site's own frame (metres, y up). It is a scene of its own, apart from the app's: the app never sees it
// except through the device's camera, ray casts and planes.
class SimulatedSite {
  public:
    explicit SimulatedSite(Platform& platform);
    ~SimulatedSite();
    SimulatedSite(const SimulatedSite&) = delete;
    SimulatedSite& operator=(const SimulatedSite&) = delete;

    static constexpr float GroundHalfSizeM = 150;

    // A model standing on the site: its root carries the pose and the scale from file units to metres.
    struct Standing {
        GameObject* Root = nullptr;
        Pose OnSite;
        float Scale = 1;
    };
    struct Displacement {
        std::string Node;
        glm::vec3 OffsetM{0};  // site axes
    };

    // Puts a glTF binary on the site at `pose`, one file unit being `scale` metres; with `onGround` the pose
    // is lifted or lowered so that the lowest point of the model touches the ground. Returns the model's
    // number, or −1 with the reason in `error`.
    int AddModel(std::vector<uint8_t> bytes, const Pose& pose, float scale, bool onGround,
                 std::string& error);
    // The same for a model already parsed; its meshes are shared with whoever else instantiated it.
    int AddModel(const std::shared_ptr<const GltfContent>& content, const Pose& pose, float scale,
                 bool onGround, std::string& error);
    int ModelCount() const { return static_cast<int>(_models.size()); }
    const Standing& Model(int i) const { return _models.at(static_cast<size_t>(i)); }

    // Where a point given in a model's own axes at metre scale (file units × scale, x as instantiated) stands
    // on the site as designed, without any displacement.
    glm::vec3 ModelPointToSite(int model, glm::vec3 modelMetres) const;

    // The smallest rectangle, in a model's own axes at metre scale, around every part of it that stands
    // within `withinM` of the ground as built (displacements included): for a house, the outline of its
    // walls' outer faces, whose corners are the ones a person on site sees and aims at. None when nothing
    // stands that low.
    struct Footprint {
        glm::vec2 Min{0};  // (x, z)
        glm::vec2 Max{0};
    };
    std::optional<Footprint> GroundFootprint(int model, float withinM) const;

    // Lifts a model and its pose on the site (onto a plinth, say).
    void RaiseModel(int model, float byM);

    // Builds one node of a model off its drawn place by `offsetM` (site axes). False when no node has that
    // name.
    bool DisplaceNode(int model, std::string_view nodeName, glm::vec3 offsetM);
    // Builds `count` distinct mesh-carrying nodes off by a random length in [minM, maxM] in a random
    // horizontal or vertical direction.
    std::vector<Displacement> DisplaceRandomNodes(int model, int count, float minM, float maxM,
                                                  std::mt19937_64& rng);
    const std::vector<Displacement>& Displacements() const { return _displaced; }

    // The nearest surface along the ray: the ground or a model.
    struct Hit {
        glm::vec3 Point{0};
        glm::vec3 Normal{0, 1, 0};
        float Distance = 0;
        bool Ground = false;
    };
    bool Raycast(const Ray& ray, float maxDistance, Hit& hit) const;

    World& Scene() { return *_scene; }
    const World& Scene() const { return *_scene; }

  private:
    void BuildGround();
    void AddColliders(GameObject& root);

    std::unique_ptr<World> _scene;
    std::vector<Standing> _models;
    std::vector<Displacement> _displaced;
};

}  // namespace tommerly::engine
