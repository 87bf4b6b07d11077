#include "app/screens/drawing/layer_sheet.h"

#include <vector>

#include "app/model/element_bundle.h"
#include "app/screens/drawing/drawing_shapes.h"
#include "app/screens/drawing/layer_kinds.h"
#include "app/screens/kit/kit.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;

LayerSheet::LayerSheet() {
    for (const LayerKind& k : LayerKinds::All)
        _kindOn[std::string(k.Key)] = true;
}

void LayerSheet::Build(Kit& kit, GameObject& ui, std::function<void(const std::string&)> toggle,
                       std::function<void()> errorsTapped) {
    engine::ModalLayer* layers = kit.Modal(ui, "Layers");
    _sheet = layers;
    GameObject& veil = layers->Object();
    GameObject& sheet = kit.Block(veil, "Sheet", Place::AcrossBottom(0, 400), palette::Ground)->Object();
    kit.Block(sheet, "hair", Place::Across(0, 1), palette::Line);
    kit.Text(sheet, "Lag", {20, 20, 200, 26}, {.Size = 19, .Bold = true, .Color = palette::Ink});

    engine::RectTransform* errors =
        kit.Framed(sheet, "Errors", {16, 58, 358, 62}, palette::Line, palette::Panel, 1);
    _errRow = &errors->Object();
    kit.Text(errors->Object(), "Vis feil", {14, 10, 140, 22},
             {.Size = 16, .Bold = true, .Color = palette::Ink});
    _errCount =
        kit.Text(errors->Object(), "(0)", {160, 10, 180, 22},
                 {.Size = 16, .Bold = true, .Color = palette::Timber, .Align = TextAnchor::UpperRight});
    kit.Text(errors->Object(), "Registrerte avvik og målt avvik mot skann. Feilsoner males røde.",
             {14, 34, 330, 24}, {.Size = 11, .Color = palette::Dim});
    DrawingShapes::OnTap(errors->Object(), std::move(errorsTapped));

    float y = 134;
    for (const LayerKind& k : LayerKinds::All) {
        const std::string key(k.Key);
        engine::RectTransform* row = kit.Block(sheet, "Kind" + key, {16, y, 358, 46}, palette::Invisible);
        kit.Block(row->Object(), "hair", {0, 45, 358, 1}, palette::Line);
        kit.Text(row->Object(), k.Label, {14, 0, 200, 46},
                 {.Size = 15, .Color = palette::Ink, .Align = TextAnchor::MiddleLeft, .Wrap = false});
        _kindTick[key] =
            kit.Text(row->Object(), "på", {150, 0, 190, 46},
                     {.Size = 13, .Bold = true, .Color = palette::Timber, .Align = TextAnchor::MiddleRight});
        DrawingShapes::OnTap(row->Object(), [toggle, key] { toggle(key); });
        y += 46;
    }
}

void LayerSheet::Show() {
    if (engine::ModalLayer* l = _sheet.Get()) l->Show();
}

void LayerSheet::Hide() {
    if (engine::ModalLayer* l = _sheet.Get()) l->Close();
}

bool LayerSheet::Showing() const {
    return _sheet && _sheet->IsShown();
}

bool LayerSheet::KindShown(const std::string& kind) const {
    const auto it = _kindOn.find(kind);
    return it == _kindOn.end() || it->second;
}

bool LayerSheet::Toggle(const std::string& kind) {
    const bool on = !KindShown(kind);
    _kindOn[kind] = on;
    if (auto it = _kindTick.find(kind); it != _kindTick.end())
        if (engine::Text* tick = it->second.Get()) {
            tick->Content = on ? "på" : "av";
            tick->Color = on ? palette::Timber : palette::Dim;
        }
    return on;
}

void LayerSheet::ShowErrorCount(int count) {
    if (engine::Text* t = _errCount.Get()) t->Content = "(" + std::to_string(count) + ")";
}

void LayerSheet::SetErrorRowVisible(bool on) {
    if (GameObject* row = _errRow.Get()) row->SetActive(on);
}

int LayerSheet::ShowKind(GameObject& model, const ElementBundle& bundle, std::string_view kind, bool on) {
    std::vector<engine::MeshRenderer*> renderers;
    model.GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    int count = 0;
    for (engine::MeshRenderer* r : renderers) {
        const core::ElementPtr e = bundle.ElementFor(&r->GetTransform());
        if (LayerKinds::KindOf(e.get()) != kind) continue;
        r->SetEnabled(on);
        ++count;
    }
    return count;
}

}  // namespace tommerly::app
