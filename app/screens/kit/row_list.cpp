/*
 * Stacks rows down a parent by placing each at a running y and then moving that y on by the row's
 * height.
 */
#include "app/screens/kit/row_list.h"

#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

RowList::RowList(Kit& kit, engine::GameObject& parent, float y, RowStyle style)
    : _kit(kit), _parent(parent), _y(y), _style(std::move(style)) {}

engine::RectTransform* RowList::Add(float h, std::function<void()> onTap, glm::vec4 fill,
                                    const std::string& name) {
    engine::RectTransform* row = _kit.Block(_parent, name.empty() ? _style.Name : name,
                                            Place::Across(_y, h, _style.Left, _style.Right), fill);
    // The separator lies inside the row and adds no height: rows of 50 and 60 from y 0 leave the
    // next at 110.
    _kit.Block(row->Object(), "Sep", Place::AcrossBottom(0, 1, _style.SeparatorInset, _style.SeparatorInset),
               _style.Separator);
    if (onTap) row->Object().AddComponent<engine::Button>()->OnClick.Add(std::move(onTap));
    _y += h;
    return row;
}

}  // namespace tommerly::app
