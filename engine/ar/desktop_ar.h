#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ar/simulated_ar_device.h"

namespace tommerly::engine {

class GltfImporter;
class Input;
class Platform;

// The AR framework of the desktop build: the simulated phone, on a site where a model stands, moved by keys
// in the window or by a script's device commands (`DeviceCommands`) in headless runs. Installs itself as
// the platform's AR framework for as long as it lives.
class DesktopAr {
  public:
    explicit DesktopAr(Platform& platform, uint64_t seed = 1);
    ~DesktopAr();
    DesktopAr(const DesktopAr&) = delete;
    DesktopAr& operator=(const DesktopAr&) = delete;

    // Stands a glTF binary on the site (one file unit being `unitMetres`), a few metres off and turned by a
    // whim of the seed, with a few parts built off; the person starts outside it, looking at it. The file is
    // parsed in the background, once for the site and whoever else reads it through the platform's model
    // shelf (the app), and stands from the frame its parse ends (`BeforeFrame`). False only when the file is
    // not there; a file that does not parse is one warning line later.
    bool StandModel(const std::string& path, float unitMetres, std::string& error);
    // Stands the model only as far as built up to `keepBelowM` above its foot, on a plinth `plinthM` high
    // (SiteStage); asked before the model stands.
    void BuildOnlyUpTo(float keepBelowM, float plinthM) {
        _keepBelowM = keepBelowM;
        _plinthM = plinthM;
    }
    // Before every frame: stands the model once its parse has ended.
    void BeforeFrame();
    // The model asked for stands (or failed to); true when none was asked for. A script that speaks of the
    // model waits for this.
    bool ModelSettled() const { return !_standing; }
    void UseKeys(const Input& keys) { _device->Keys = &keys; }

    SimulatedArDevice& Device() { return *_device; }

  private:
    void Stand();

    Platform& _platform;
    std::unique_ptr<GltfImporter> _standing;
    float _unitMetres = 1;
    float _keepBelowM = 0, _plinthM = 0;
    std::unique_ptr<SimulatedArDevice> _device;
    std::mt19937_64 _rng;
};

}  // namespace tommerly::engine
