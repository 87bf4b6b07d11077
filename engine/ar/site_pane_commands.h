#pragma once

#include <glm/glm.hpp>

#include "engine/script/script_commands.h"

namespace tommerly::engine {

class SimulatedArDevice;
class SitePane;

// The site pane's script command, a click on the pane as a mouse gives it:
//   click-site [model] X Z   clicks the pane where that ground point shows (site metres, or after "model"
//                            metres in the house's own axes) and waits until the person has walked there
// The click goes through the pane's own picture of the site, at the size of the pane beside the phone.
class SitePaneCommands : public ScriptCommands {
  public:
    SitePaneCommands(SitePane& pane, SimulatedArDevice& device, glm::ivec2 paneSize)
        : _pane(pane), _device(device), _size(paneSize) {}

    bool Knows(std::string_view verb) const override { return verb == "click-site"; }
    std::optional<std::string> Check(const ScriptLine& line) const override;
    ScriptStep Run(const ScriptLine& line, const ScriptTick& tick, double dt) override;

  private:
    SitePane& _pane;
    SimulatedArDevice& _device;
    glm::ivec2 _size;
};

}  // namespace tommerly::engine
