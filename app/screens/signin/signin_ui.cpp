#include "app/screens/signin/signin_ui.h"

#include "app/account/account_service.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;

void SignInUi::Build(GameObject& canvas) {
    if (_sheet.Root) return;
    Kit& kit = Kit::Of(canvas);
    _kit = &kit;
    engine::WeakRef<SignInUi> self(this);
    _sheet = Sheet::Build(kit, canvas, "Logg inn", "Logg inn", [self] {
        if (self) self->Close();
    });
    _sheet.Hide();
    _backKey = kit.Back().Register(BackSlot::SignIn, [self] { return self && self->TryBack(); });
    _ended = _service.SignInEnded.Subscribe([self](const std::optional<std::string>& refused) {
        if (!self) return;
        if (!refused) {
            self->_status.clear();
            if (self->IsOpen()) self->Close();
            return;
        }
        self->_status = *refused;
        Kit::SetText(self->_statusLine.Get(), self->_status, palette::Timber);
    });
}

void SignInUi::OnDestroy() {
    _backKey.Reset();
    _ended.Reset();
}

void SignInUi::Show(std::function<void()> back) {
    _back = std::move(back);
    _status.clear();
    Render();
    _sheet.Show();
}

bool SignInUi::TryBack() {
    if (!IsOpen()) return false;
    Close();
    return true;
}

void SignInUi::Close() {
    _sheet.Hide();
    if (const std::function<void()> back = _back) back();
}

void SignInUi::Submit() {
    engine::InputField* field = _field.Get();
    const std::string typed = field ? field->GetText() : std::string();
    if (typed.find_first_not_of(" -") == std::string::npos) {
        _status = EmptyNo;
        Kit::SetText(_statusLine.Get(), _status, palette::Timber);
        return;
    }
    _status = WaitNo;
    Kit::SetText(_statusLine.Get(), _status, palette::Dim);
    _service.SignIn(typed);
}

void SignInUi::Render() {
    Kit* kit = _kit.Get();
    if (!_sheet.Content || !kit) return;
    GameObject& content = _sheet.Rebuild();
    kit->Text(content, TitleNo, {16, 16, 357, 26}, {.Size = 18, .Bold = true, .Color = palette::Ink});
    kit->Text(content, IntroNo, {16, 48, 357, 60}, {.Size = 13, .Color = palette::Dim});
    _field = kit->Field(
        content, {16, 116, 357, 52},
        {.Text = {.Size = 18, .Font = FontRole::Mono, .Align = engine::TextAnchor::MiddleLeft, .Wrap = false},
         .Placeholder = "XXXX-XXXX-XXXX-…"},
        "Kode");
    engine::WeakRef<SignInUi> self(this);
    kit->Button(content, "Logg inn", {16, 180, 357, 52}, {.Fill = palette::Timber, .Ink = palette::OnTimber},
                [self] {
                    if (self) self->Submit();
                });
    _statusLine =
        kit->Text(content, _status, {16, 244, 357, 60}, {.Size = 13, .Color = palette::Dim}, "Status");
    _sheet.Content->SizeDelta.y = 320;
}

}  // namespace tommerly::app
