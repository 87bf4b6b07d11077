#pragma once

#include <cstddef>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/ui/pointer_event.h"

namespace tommerly::engine {

class Graphic;
class Text;

// What a field accepts; on a phone it also picks the keyboard.
enum class InputContentType { Standard, DecimalNumber, IntegerNumber };

// A single-line text field. A press gives it the focus (through the event system); while focused it takes
// the typed text and the editing keys (Backspace, Delete, Left, Right, Home, End), shows a blinking caret,
// and Return ends the editing. `OnValueChanged` is raised after every edit that changed the text, one typed
// character at a time. The placeholder shows while the text is empty.
class InputField : public Component, public SelectHandler, public PointerClickHandler {
  public:
    Text* TextComponent = nullptr;
    Graphic* Placeholder = nullptr;
    InputContentType ContentType = InputContentType::Standard;
    int CharacterLimit = 0;  // 0: no limit (counted in characters)
    bool Interactable = true;

    Event<const std::string&> OnValueChanged;
    Event<const std::string&> OnEndEdit;

    const std::string& GetText() const { return _text; }
    // Sets the text and raises `OnValueChanged` when it differs; the caret goes to the end.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool IsFocused() const { return _focused; }
    size_t CaretPosition() const { return _caret; }  // byte offset
    // Marks the whole text as selected (shown as a highlight over it, while focused): the next typed
    // character replaces it and Backspace or Delete empties the field; moving the caret or losing the focus
    // ends the selection. Nothing is selected in an empty field.
    void SelectAll();
    bool AllSelected() const { return _allSelected; }

    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerClick(const PointerEvent&) override {}

    // Whether `c` may go in at byte offset `at` of `text` for this content type.
    static bool Accepts(InputContentType type, const std::string& text, size_t at, char32_t c);

  protected:
    void Update() override;
    void LateUpdate() override;

  private:
    friend class InputCaret;
    void Insert(char32_t c);
    void Edit(std::string next, size_t caret);
    void Sync();
    void EnsureCaret();

    std::string _text;
    size_t _caret = 0;
    bool _focused = false;
    bool _allSelected = false;
    double _focusedAt = 0;
    Graphic* _caretGraphic = nullptr;
};

}  // namespace tommerly::engine
