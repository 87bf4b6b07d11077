#include "app/screens/features/innstillinger_view.h"

#include "app/screens/features/amount_text.h"
#include "app/screens/features/feature_look.h"
#include "app/screens/features/feature_texts.h"
#include "engine/scene/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using L = FeatureLook;

namespace {

// The amount's field, right-aligned at 16 in from the content's right edge.
void AmountField(engine::GameObject& content, float y, const std::string& amount,
                 std::function<void(const std::string&)> changed) {
    engine::RectTransform* box = L::Panel(content, "Field", 0, y, 110, 40, L::FieldFill);
    box->AnchorAt({1, 1});
    box->AnchoredPosition = {-16, -y};
    auto* field = box->Object().AddComponent<engine::InputField>();
    field->ContentType = engine::InputContentType::DecimalNumber;
    engine::Text* text = L::Fill(box->Object(), "", 16, L::Ink, {.Right = true, .Middle = true});
    auto* rt = text->Object().GetComponent<engine::RectTransform>();
    rt->SetOffsets({8, 0}, {-8, 0});
    text->RichText = false;
    field->TextComponent = text;
    field->SetTextWithoutNotify(amount);
    field->OnValueChanged.Add(std::move(changed));
}

}  // namespace

void InnstillingerView::Fill(engine::GameObject& content, const core::PriceList* prices,
                             const std::function<void(size_t, const std::string&)>& edit,
                             const std::function<void()>& save, const std::optional<ActionNote>& saveNote) {
    L::Label(content, "Priser og satser", 16, 18, 250, 26, 18, L::Ink, {.Bold = true});
    L::Label(content, "Kun for bedriftskonto", 16, 44, 250, 16, 10, L::Dim);
    if (!prices) {
        L::Label(content, "Ingen prisliste å redigere.", 0, 120, 300, 22, 12, L::Dim, {.Centre = true});
        return;
    }

    float y = 72;
    for (size_t i = 0; i < prices->Options.size(); ++i) {
        const core::TilvalgOption& o = prices->Options[i];
        const float top = y;
        L::Row(content, y, 74);  // tapping the row does nothing
        L::Label(content, o.LabelNo, 16, top + 10, 230, 30, 12, L::Ink, {.Wrap = true});
        L::Label(content, FeatureTexts::PriceBasis(o), 16, top + 44, 230, 18, 10, L::Dim);
        AmountField(content, top + 16, AmountText::Format(o.Amount),
                    [edit, i](const std::string& text) { edit(i, text); });
    }

    y += 14;
    L::ButtonRow(content, "Lagre satser", 16, y, 200, 50, L::Timber, L::OnTimber, 15, save);
    if (saveNote)
        L::Label(content, saveNote->TextNo, 16, y + 62, 340, 40, 10, saveNote->Ok ? L::Ok : L::Bad,
                 {.Wrap = true});
    else
        L::Label(content, HintNo, 16, y + 62, 340, 40, 10, L::Dim, {.Wrap = true});
}

}  // namespace tommerly::app
