#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/screens/kit/sheet.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class InputField;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class AccountService;
class Kit;

// The sheet "Logg inn med invitasjonskode": one field for the code the firm sent, one button, and the line
// that says how it went. The code is sent once; the device keeps the token the service gives
// (AccountService), and the sheet closes on success. Main thread only.
class SignInUi : public engine::Component {
  public:
    static constexpr const char* TitleNo = "Logg inn med invitasjonskode";
    static constexpr const char* IntroNo =
        "Skriv inn koden fra invitasjonen du fikk fra firmaet. Koden brukes én gang; etterpå husker "
        "enheten deg, også uten nett.";
    static constexpr const char* WaitNo = "Logger inn …";
    static constexpr const char* EmptyNo = "Skriv inn koden først.";

    explicit SignInUi(AccountService& service) : _service(service) {}

    // Builds the sheet under `canvas`, once, hidden; it answers the back key through the canvas's kit.
    void Build(engine::GameObject& canvas);
    // Opens it with an empty field; `back` runs when it closes (signed in or not).
    void Show(std::function<void()> back);
    bool TryBack();
    void Close();
    bool IsOpen() const { return _sheet.IsShown(); }
    // Sends what is in the field.
    void Submit();
    const std::string& Status() const { return _status; }

  protected:
    void OnDestroy() override;

  private:
    void Render();

    AccountService& _service;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    engine::WeakRef<engine::InputField> _field;
    engine::WeakRef<engine::Text> _statusLine;
    std::string _status;
    std::function<void()> _back;
    engine::Subscription _backKey;
    engine::Subscription _ended;
};

}  // namespace tommerly::app
