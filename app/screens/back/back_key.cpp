/*
 * Update feeds Escape into Back, which tries its stages in order and returns after the first one
 * that acts. Screens join the first stage either by registering themselves or through Ask, whose
 * registrations are held here in _asked.
 */
#include "app/screens/back/back_key.h"

#include <exception>
#include <string>

#include "app/screens/kit/kit.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

BackKey::BackKey(Deps deps)
    : _screens(deps.Screens),
      _homeShowing(std::move(deps.HomeShowing)),
      _enterDrawing(std::move(deps.EnterDrawing)) {}

void BackKey::Ask(BackSlot slot, std::function<bool()> tryBack) {
    if (Kit* kit = _screens.Get()) _asked.push_back(kit->Back().Register(slot, std::move(tryBack)));
}

void BackKey::Update() {
    if (GetPlatform().Input.GetKeyDown(engine::Key::Escape)) Back();
}

void BackKey::Back() {
    if (Kit* kit = _screens.Get(); kit && kit->Back().TryBack()) return;
    // Nothing was open: from the AR check screen the key leads back to the drawing.
    if (_homeShowing && !_homeShowing() && _enterDrawing) {
        _enterDrawing();
        return;
    }
    ToBackground(GetPlatform());
}

// Failure can come as a returned text or as an exception; both end in one optional, so a single
// line logs either.
void BackKey::ToBackground(engine::Platform& platform) {
    std::optional<std::string> failure;
    try {
        failure = platform.MoveToBackground();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) platform.Log.Warning("[Tommerly] could not move to background: " + *failure);
}

}  // namespace tommerly::app
