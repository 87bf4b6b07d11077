#pragma once

namespace tommerly::engine {

class SimulatedArDevice;

// For the page's tests with a WebXR test runtime: the simulated site answers the runtime's hit tests and
// the simulated person's pose (moved by the script's device commands) is the runtime's device pose, so the
// scripts written for the simulated device run unchanged over the browser's AR. The page reaches it as
// `Module.tommerlySite` (raycast and viewer, in WebXR's axes). Only a scripted run offers it.
class WebXrSiteBridge {
  public:
    explicit WebXrSiteBridge(SimulatedArDevice& device);
    ~WebXrSiteBridge();
    WebXrSiteBridge(const WebXrSiteBridge&) = delete;
    WebXrSiteBridge& operator=(const WebXrSiteBridge&) = delete;

    // Moves the person's scripted walk on (the simulated device itself does not run).
    void Advance(float dt);

    SimulatedArDevice& Device() { return _device; }

  private:
    SimulatedArDevice& _device;
};

}  // namespace tommerly::engine
