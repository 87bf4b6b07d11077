#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ar/simulated_ar_device.h"

namespace tommerly::engine {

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
    // whim of the seed, with a few parts built off; the person starts outside it, looking at it.
    bool StandModel(const std::string& path, float unitMetres, std::string& error);
    void UseKeys(const Input& keys) { _device->Keys = &keys; }

    SimulatedArDevice& Device() { return *_device; }

  private:
    Platform& _platform;
    std::unique_ptr<SimulatedArDevice> _device;
    std::mt19937_64 _rng;
};

}  // namespace tommerly::engine
