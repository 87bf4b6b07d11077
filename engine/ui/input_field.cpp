#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::engine {

namespace {

// Steps back over continuation bytes (10xxxxxx) to the start of a character: in "aé", three bytes
// long, offset 3 goes to 1.
size_t PrevBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

size_t NextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Counts the bytes that start a character, so "10€" is 3 although it takes 5 bytes.
size_t CountCharacters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// The caret: a thin bar after the character at the field's caret, blinking while the field has the focus;
// while the whole text is selected, a steady highlight over it instead.
class InputCaret : public Graphic {
  public:
    InputField* Field = nullptr;
    void Emit(UiEmit& e) override {
        if (!Field || !Field->_focused || !Field->TextComponent) return;
        const double t = GetWorld().Time().Time - Field->_focusedAt;
        if (!Field->_allSelected && std::fmod(t, 1.06) >= 0.53) return;
        const Text& text = *Field->TextComponent;
        const std::string_view all = Field->_text;
        const float before = text.MeasureWidth(all.substr(0, Field->_caret), e.Scale) * e.Scale;
        const float width = text.MeasureWidth(all, e.Scale) * e.Scale;
        const int align = int(text.Alignment);
        const float boxW = e.RectPx.Size().x;
        const float start = align % 3 == 0 ? 0 : align % 3 == 1 ? (boxW - width) * 0.5f : boxW - width;
        const float h = text.FontSize * 1.2f * e.Scale;
        const float boxH = e.RectPx.Size().y;
        const int row = align / 3;
        const float top = row == 0 ? boxH : row == 1 ? (boxH + h) * 0.5f : h;
        if (Field->_allSelected) {
            const float x0 = std::round(e.RectPx.Min.x + start);
            glm::vec4 highlight = Color;
            highlight.a *= 0.35f;
            e.Fill({x0, e.RectPx.Min.y + top - h}, {x0 + std::round(width), e.RectPx.Min.y + top}, highlight);
            return;
        }
        const float x = std::round(e.RectPx.Min.x + start + before);
        const float w = std::max(1.0f, std::round(1.5f * e.Scale));
        e.Fill({x, e.RectPx.Min.y + top - h}, {x + w, e.RectPx.Min.y + top}, Color);
    }
};

// `text` is the content before the insertion. Control characters are refused for every type.
// SetText does not pass through here.
bool InputField::Accepts(InputContentType type, const std::string& text, size_t at, char32_t c) {
    if (c < 0x20 || c == 0x7F) return false;
    switch (type) {
        case InputContentType::Standard:
            return true;
        case InputContentType::IntegerNumber:
            if (c >= '0' && c <= '9') return true;
            return c == '-' && at == 0 && text.find('-') == std::string::npos;
        case InputContentType::DecimalNumber:
            if (c >= '0' && c <= '9') return true;
            if (c == '-') return at == 0 && text.find('-') == std::string::npos;
            // A decimal point or a decimal comma, once.
            if (c == '.' || c == ',') return text.find_first_of(".,") == std::string::npos;
            return false;
    }
    return false;
}

void InputField::SelectAll() {
    _allSelected = !_text.empty();
    _caret = _text.size();
}

void InputField::SetText(std::string text) {
    _allSelected = false;
    if (text == _text) return;
    _text = std::move(text);
    _caret = _text.size();
    Sync();
    OnValueChanged.Raise(_text);
}

void InputField::SetTextWithoutNotify(std::string text) {
    _allSelected = false;
    _text = std::move(text);
    _caret = _text.size();
    Sync();
}

void InputField::OnSelect() {
    if (!Interactable) return;
    _focused = true;
    _focusedAt = GetWorld().Time().Time;
    _caret = _text.size();
    EnsureCaret();
    // On a phone the keyboard its content wants: digits and a decimal mark for a measured value.
    GetPlatform().Keyboard.Show(ContentType == InputContentType::DecimalNumber   ? "decimal"
                                : ContentType == InputContentType::IntegerNumber ? "numeric"
                                                                                 : "text",
                                _text);
}

void InputField::OnDeselect() {
    _allSelected = false;
    if (!_focused) return;
    _focused = false;
    GetPlatform().Keyboard.Hide();
    OnEndEdit.Raise(_text);
}

// Made once, at the first focus that finds a text component. As a stretched child it shares the
// text's rectangle, which Emit needs to line up with the letters. The text's colour is copied only
// here.
void InputField::EnsureCaret() {
    if (_caretGraphic || !TextComponent) return;
    GameObject* o = TextComponent->Object().CreateChild("Caret");
    o->AddComponent<RectTransform>()->Stretch();
    auto* caret = o->AddComponent<InputCaret>();
    caret->Field = this;
    caret->RaycastTarget = false;
    caret->Color = TextComponent->Color;
    _caretGraphic = caret;
}

void InputField::Edit(std::string next, size_t caret) {
    _caret = caret;
    if (next == _text) return;
    if (CharacterLimit > 0 && CountCharacters(next) > size_t(CharacterLimit)) return;
    _text = std::move(next);
    _focusedAt = GetWorld().Time().Time;  // the caret shows at once after typing
    Sync();
    OnValueChanged.Raise(_text);
}

void InputField::Insert(char32_t c) {
    // Typing over a selection replaces it, as long as the character may begin the text.
    const bool over = _allSelected;
    const std::string& base = over ? std::string() : _text;
    const size_t at = over ? 0 : _caret;
    if (!Accepts(ContentType, base, at, c)) return;
    _allSelected = false;
    std::string piece;
    AppendUtf8(piece, c);
    std::string next = base;
    next.insert(at, piece);
    if (CharacterLimit > 0 && CountCharacters(next) > size_t(CharacterLimit)) return;
    Edit(std::move(next), at + piece.size());
}

void InputField::Update() {
    if (!_focused) return;
    EventSystem* es = EventSystem::Current(GetWorld());
    const Input& in = GetPlatform().Input;
    const std::string& typed = in.TypedText();
    for (size_t i = 0; i < typed.size();) {
        const auto b = static_cast<unsigned char>(typed[i]);
        const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len && i + k < typed.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(typed[i + k]) & 0x3F);
        i += len;
        if (c == '\n' || c == '\r') {
            if (es)
                es->SetSelected(nullptr);
            else
                OnDeselect();
            return;
        }
        Insert(c);
    }
    if (_allSelected && (in.GetKeyDown(Key::Backspace) || in.GetKeyDown(Key::Delete))) {
        _allSelected = false;
        Edit(std::string(), 0);
        return;
    }
    if (_allSelected && (in.GetKeyDown(Key::Left) || in.GetKeyDown(Key::Right) || in.GetKeyDown(Key::Home) ||
                         in.GetKeyDown(Key::End)))
        _allSelected = false;
    if (in.GetKeyDown(Key::Backspace) && _caret > 0) {
        const size_t from = PrevBoundary(_text, _caret);
        std::string next = _text;
        next.erase(from, _caret - from);
        Edit(std::move(next), from);
    }
    if (in.GetKeyDown(Key::Delete) && _caret < _text.size()) {
        const size_t to = NextBoundary(_text, _caret);
        std::string next = _text;
        next.erase(_caret, to - _caret);
        Edit(std::move(next), _caret);
    }
    if (in.GetKeyDown(Key::Left)) _caret = PrevBoundary(_text, _caret);
    if (in.GetKeyDown(Key::Right)) _caret = NextBoundary(_text, _caret);
    if (in.GetKeyDown(Key::Home)) _caret = 0;
    if (in.GetKeyDown(Key::End)) _caret = _text.size();
    if (in.GetKeyDown(Key::Return)) {
        if (es)
            es->SetSelected(nullptr);
        else
            OnDeselect();
    }
}

// Runs even without focus, so Content written elsewhere is replaced by the field's own text.
void InputField::LateUpdate() {
    Sync();
}

void InputField::Sync() {
    if (TextComponent) {
        TextComponent->RichText = false;
        if (TextComponent->Content != _text) TextComponent->Content = _text;
    }
    if (Placeholder) Placeholder->SetEnabled(_text.empty());
}

}  // namespace tommerly::engine
