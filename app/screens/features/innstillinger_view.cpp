#include "app/screens/features/innstillinger_view.h"

#include "app/screens/features/amount_text.h"
#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_texts.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

using L = FeatureLook;

void InnstillingerView::Fill(engine::GameObject& content, const core::PriceList* prices,
                             const std::function<void(size_t, const std::string&)>& edit,
                             const std::function<void()>& save, const std::optional<ActionNote>& saveNote) {
    Kit& kit = Kit::Of(content);
    kit.Text(content, "Priser og satser", {16, 18, 250, 26}, L::Label(18, palette::Ink, true));
    kit.Text(content, "Kun for bedriftskonto", {16, 44, 250, 16}, L::Label(10, palette::CameraDim));
    if (!prices) {
        kit.Text(content, "Ingen prisliste å redigere.", {0, 120, 300, 22, Anchor::Top},
                 L::Label(12, palette::CameraDim, false, false, L::Align::Centre));
        return;
    }

    const FieldStyle field{
        .Fill = palette::CameraField,
        .Text = {.Size = 16,
                 .Font = FontRole::Body,
                 .Color = palette::Ink,
                 .Align = engine::TextAnchor::MiddleRight,
                 .Wrap = false,
                 .Rich = false},
        .Inset = 8,
        .Content = engine::InputContentType::DecimalNumber,
    };
    RowList rows(kit, content, 72, L::Rows());
    for (size_t i = 0; i < prices->Options.size(); ++i) {
        const core::TilvalgOption& o = prices->Options[i];
        engine::GameObject& row = rows.Add(74)->Object();  // tapping the row does nothing
        kit.Text(row, o.LabelNo, {16, 10, 230, 30}, L::Label(12, palette::Ink, false, true));
        kit.Text(row, FeatureTexts::PriceBasis(o), {16, 44, 230, 18}, L::Label(10, palette::CameraDim));
        engine::InputField* amount = kit.Field(row, {-16, 16, 110, 40, Anchor::TopRight}, field);
        amount->SetTextWithoutNotify(AmountText::Format(o.Amount));
        amount->OnValueChanged.Add([edit, i](const std::string& text) { edit(i, text); });
    }

    const float y = rows.Y() + 14;
    kit.Button(content, "Lagre satser", {16, y, 200, 50}, L::Primary(), save);
    if (saveNote)
        kit.Text(content, saveNote->TextNo, {16, y + 62, 340, 40},
                 L::Label(10, saveNote->Ok ? palette::Ok : palette::Bad, false, true));
    else
        kit.Text(content, HintNo, {16, y + 62, 340, 40}, L::Label(10, palette::CameraDim, false, true));
}

}  // namespace tommerly::app
