#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/screens/features/action_note.h"
#include "core/pricing/price_list.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

// The price settings' content: the title, then every option of the list with its price basis and a field
// for its amount, "Lagre satser" and the note under it. Every change of a field's text runs `edit` with the
// option's place in the list and the text; "Lagre satser" runs `save`.
class InnstillingerView {
  public:
    static constexpr const char* HintNo =
        "Satsene gjelder både i Tilvalg og i prisen som vises mens du går gjennom bygget - det er samme "
        "prisliste.";

    static void Fill(engine::GameObject& content, const core::PriceList* prices,
                     const std::function<void(size_t, const std::string&)>& edit,
                     const std::function<void()>& save, const std::optional<ActionNote>& saveNote);
};

}  // namespace tommerly::app
