#include "app/screens/drawing/measure_tool.h"

#include "app/placement/device_number.h"
#include "app/screens/drawing/drawing_markers.h"
#include "app/screens/drawing/measure_readout.h"
#include "app/screens/drawing/tool_card.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using Dot = DrawingMarkers::Dot;

void MeasureTool::Build(Kit& kit, engine::GameObject& ui, std::function<void()> done) {
    const ToolCard card = ToolCard::Build(
        kit, ui, "MeasureCard",
        {.Size = 15, .Font = FontRole::Mono, .Color = palette::Ink, .Align = engine::TextAnchor::UpperCenter},
        {"Tøm", "Tøm", [this] { Clear(); }}, {"Ferdig", "Ferdig", std::move(done)});
    _card = card.Root;
    _cardText = card.Text;
    _cardText->Content = _text;
}

void MeasureTool::Start() {
    _measuring = true;
    Clear();
    if (_card) {
        _card->SetActive(true);
        _card->GetTransform().SetAsLastSibling();
    }
}

void MeasureTool::Add(glm::vec3 corner, float snapM) {
    if (_points.size() >= 2) Clear();
    _points.push_back(corner);
    if (_points.size() == 1) {
        _markers.ShowDot(Dot::MeasureFrom, palette::Timber, corner);
        Say("Første hjørne, snappet " + DeviceFixed(snapM * 1000, 0) + " mm fra trykket. Trykk det andre.");
        return;
    }
    _markers.ShowDot(Dot::MeasureTo, palette::Timber, corner);
    _markers.ShowLine(_points[0], _points[1], palette::Timber);
    Say(MeasureReadout::Text(_points[0], _points[1]));
}

void MeasureTool::Clear() {
    _points.clear();
    _markers.HideDot(Dot::MeasureFrom);
    _markers.HideDot(Dot::MeasureTo);
    _markers.HideLine();
    Say(std::string(HintNo));
}

void MeasureTool::Stop() {
    _measuring = false;
    Clear();
    if (_card) _card->SetActive(false);
}

void MeasureTool::Interrupt() {
    _measuring = false;
    if (_card) _card->SetActive(false);
}

void MeasureTool::Say(std::string s) {
    _text = std::move(s);
    if (engine::Text* t = _cardText.Get()) t->Content = _text;
}

}  // namespace tommerly::app
