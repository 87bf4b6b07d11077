#include "app/screens/check/element_card.h"

#include <optional>
#include <string>

#include "app/checking/check_session.h"
#include "app/placement/device_number.h"
#include "app/screens/check/check_look.h"
#include "app/screens/check/check_number_format.h"
#include "app/screens/check/element_card_text.h"
#include "app/screens/kit/kit.h"
#include "app/screens/palette.h"
#include "app/work/identity.h"
#include "app/work/workspace.h"
#include "core/checklists/checklist_rules.h"
#include "core/org/can.h"
#include "core/strings/strings.h"
#include "engine/platform/data_flush.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;

namespace {
constexpr const char* NoDeviation = "\u2014";
}

ElementCard::ElementCard(const Deps& deps, Say say, std::function<void()> recorded)
    : _session(deps.Session),
      _work(deps.Work),
      _identity(deps.SignedIn),
      _say(std::move(say)),
      _recorded(std::move(recorded)) {}

void ElementCard::Build(Kit& kit, GameObject& canvas) {
    GameObject& card = kit.Block(canvas, "Card", Place::AcrossBottom(0, 296), palette::CameraBar)->Object();
    _card = &card;
    const char* label = CheckLook::LabelName;
    _title = kit.Text(card, "", {16, 18, 320, 24},
                      CheckLook::Label(17, palette::Ink, TextAnchor::MiddleLeft, true), label);
    _sizeLine = kit.Text(
        card, "", {16, 50, 340, 36},
        CheckLook::Label(30, palette::Ink, TextAnchor::MiddleLeft, true, false, FontRole::Mono), label);
    _facts = kit.Text(card, "", {16, 84, 340, 34},
                      CheckLook::Label(12, palette::CameraDim, TextAnchor::UpperLeft, false, true), label);

    // The measured value, in a field that brings up the decimal keyboard.
    engine::InputField* field = kit.Field(card, {16, 124, 200, 44},
                                          {.Fill = palette::Panel2,
                                           .Text = CheckLook::Label(18, palette::Ink),
                                           .Placeholder = "Skriv målt verdi i mm",
                                           .PlaceholderText = CheckLook::Label(15, palette::CameraDim),
                                           .Inset = 10,
                                           .Content = engine::InputContentType::DecimalNumber},
                                          "Measured");
    field->OnValueChanged.Add([this](const std::string&) {
        Recompute();
        RefreshHold();
    });
    _valueField = field;

    _deviation = kit.Text(card, NoDeviation, {-16, 124, 140, 44, Anchor::TopRight},
                          CheckLook::Label(22, palette::CameraDim, TextAnchor::MiddleRight, true), label);
    _priceLine =
        kit.Text(card, "", {16, 178, 340, 40},
                 CheckLook::Label(12, palette::CameraTimber, TextAnchor::UpperLeft, false, true), label);
    kit.Button(card, "Godkjent", {16, 226, 170, 56}, CheckLook::Button(palette::Ok, palette::OnOk),
               [this] { Record(core::Verdict::Godkjent); });
    kit.Button(card, "Avvik", {-16, 226, 170, 56, Anchor::TopRight},
               CheckLook::Button(palette::CameraBar, palette::Bad, palette::Bad),
               [this] { Record(core::Verdict::Avvik); });
}

void ElementCard::Fill(const core::ElementPtr& e) {
    CheckSession* session = _session.Get();
    if (!e || !session) return;
    const CheckSession::SpecifiedSize spec = session->Specified();
    Kit::SetText(_title.Get(), ElementCardText::Title(*e));
    Kit::SetText(_sizeLine.Get(), ElementCardText::SizeLine(*e, spec.WidthMm, spec.HeightMm));
    Kit::SetText(_facts.Get(), ElementCardText::FactsLine(spec.Source, session->ToleranceFor(e)));
    if (engine::InputField* field = _valueField.Get()) field->SetTextWithoutNotify("");
    ShowDeviation(NoDeviation, palette::CameraDim);
    // A verdict from an earlier version that a new one moved, ended or tagged says why, above the prices.
    std::string lines;
    if (const auto carried = session->CarriedOn(e->Id);
        carried && carried->ReasonNo && carried->Outcome != core::Carry::Carried)
        lines = *carried->ReasonNo;
    if (_work) {
        const std::string prices =
            ElementCardText::PriceLine(_work->Prices(), e.get(), _work->ChosenTilvalg());
        if (!prices.empty()) lines += (lines.empty() ? "" : "\n") + prices;
    }
    Kit::SetText(_priceLine.Get(), lines);
}

void ElementCard::Show(bool on) {
    GameObject* card = _card.Get();
    if (!card) return;
    engine::InputField* field = _valueField.Get();
    if (!on && field) {
        // A hidden field must not go on taking the keys.
        if (engine::EventSystem* es = engine::EventSystem::Current(card->GetWorld());
            es && es->Selected() == &field->Object())
            es->SetSelected(nullptr);
    }
    Kit::Show(card, on);
    RefreshHold();
}

void ElementCard::RefreshHold() {
    engine::InputField* field = _valueField.Get();
    const bool holds =
        _hold.Update(IsOpen(), field && field->IsFocused(), field && !field->GetText().empty());
    if (CheckSession* session = _session.Get()) session->HoldSelection(holds);
}

bool ElementCard::IsOpen() const {
    return Kit::Showing(_card.Get());
}

void ElementCard::ShowDeviation(std::string_view text, glm::vec4 colour) {
    Kit::SetText(_deviation.Get(), text, colour);
}

void ElementCard::Recompute() {
    engine::InputField* field = _valueField.Get();
    if (!field) return;
    const std::optional<double> value = CheckNumberFormat::ReadTyped(field->GetText());
    if (!value) {
        ShowDeviation(NoDeviation, palette::CameraDim);
        return;
    }
    CheckSession* session = _session.Get();
    const std::optional<core::Delta> delta = session ? session->Evaluate(*value) : std::nullopt;
    if (!delta) {
        ShowDeviation(NoDeviation, palette::CameraDim);
        _say(core::Strings::Get("check.no_spec"), palette::CameraDim);
        return;
    }
    const core::Grade g = delta->Grade();
    ShowDeviation(delta->Text(), g == core::Grade::Ok     ? palette::Ok
                                 : g == core::Grade::Warn ? palette::CameraTimber
                                                          : palette::Bad);
    const std::string hint = session->TooUncertainToJudge()
                                 ? "Plasseringen er \u00B1" + DeviceFixed(session->ConfidenceMm(), 0) +
                                       " mm \u2014 mål med utstyr før du dømmer"
                                 : core::ChecklistRules::Wording(*delta, false);
    _say(hint, g == core::Grade::Ok ? palette::CameraDim : palette::CameraTimber);
}

void ElementCard::Record(core::Verdict verdict) {
    CheckSession* session = _session.Get();
    if (!session) return;
    engine::InputField* field = _valueField.Get();
    const std::optional<double> value = field ? CheckNumberFormat::ReadTyped(field->GetText()) : std::nullopt;
    const std::optional<RecordOutcome> outcome = session->Record(verdict, value, std::nullopt);
    const bool godkjent = verdict == core::Verdict::Godkjent;
    const std::string said = godkjent ? "Godkjent" : "Avvik";
    _saving.reset();
    if (outcome && outcome->Status == RecordStatus::Saved) {
        // "lagret" only once the write lasts: at once on the desktop; in the browser once the data
        // folder's copy is in the browser's storage.
        const uint64_t ticket = engine::DataFlush::Written();
        if (engine::DataFlush::Done(ticket)) {
            _say(said + " lagret", godkjent ? palette::Ok : palette::Bad);
        } else {
            _saving = Saving{ticket, godkjent, said + " \u2014 lagrer \u2026"};
            _say(_saving->Hint, palette::CameraDim);
        }
    } else if (outcome && outcome->Status == RecordStatus::NotSaved)
        // Nothing was kept, on the disk or in memory: the error lines are in the log panel, which they
        // opened, and the same verdict can be recorded again.
        _say(said + " ble ikke lagret \u2014 telefonen kunne ikke skrive den. Se loggen.", palette::Bad);
    else if (outcome)
        // The write rule refused it (its warning is in the log): say so, not nothing.
        _say("Ikke lagret \u2014 bare de som er med på et åpent prosjekt kan registrere.", palette::Bad);
    if (_recorded) _recorded();
}

void ElementCard::Tick(std::string_view shownHint) {
    if (!_saving || !engine::DataFlush::Done(_saving->Ticket)) return;
    // Only over its own words: what the person did since keeps its hint.
    if (shownHint == _saving->Hint)
        _say(std::string(_saving->Godkjent ? "Godkjent" : "Avvik") + " lagret",
             _saving->Godkjent ? palette::Ok : palette::Bad);
    _saving.reset();
}

void ElementCard::ConnectScope(std::function<void()> openForCurrent) {
    _openScope = std::move(openForCurrent);
    GameObject* card = _card.Get();
    if (!card || !_openScope || _scopeButton) return;
    _scopeButton = &Kit::Of(*card)
                        .Button(*card, "Sjekkliste her", {-16, 18, 150, 40, Anchor::TopRight},
                                CheckLook::Button(palette::CameraTimber, palette::CameraGround),
                                [this] {
                                    if (_openScope) _openScope();
                                })
                        ->Object();
    RefreshScope();
}

void ElementCard::RefreshScope() {
    Kit::Show(_scopeButton.Get(),
              _identity && _identity->HasOpenProject() && _identity->May(core::Can::RecordObservation));
}

}  // namespace tommerly::app
