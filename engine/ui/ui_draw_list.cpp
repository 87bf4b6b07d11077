/*
 * Appends each quad as two triangles and merges neighbours that share picture and clip into one
 * command.
 */
#include "engine/ui/ui_draw_list.h"

namespace tommerly::engine {

void UiDrawList::AddQuad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, glm::vec4 color,
                         const Texture* picture, const UiRect& clip) {
    if (color.a <= 0 || hi.x <= lo.x || hi.y <= lo.y) return;
    // Fully clipped quads are dropped here; partly clipped ones are cut by the backend's scissor.
    if (hi.x <= clip.Min.x || lo.x >= clip.Max.x || hi.y <= clip.Min.y || lo.y >= clip.Max.y) return;
    // Only the last command is compared, which keeps the drawing order: pictures A, B, A give
    // three commands.
    if (Commands.empty() || Commands.back().Picture != picture || !(Commands.back().Clip == clip))
        Commands.push_back({picture, clip, uint32_t(Vertices.size()), 0});
    // Positions grow upward but V is flipped: lo.y takes uvHi.y, so uvLo lands on the quad's
    // top-left corner.
    const UiVertex a{lo, {uvLo.x, uvHi.y}, color};
    const UiVertex b{{hi.x, lo.y}, {uvHi.x, uvHi.y}, color};
    const UiVertex c{hi, {uvHi.x, uvLo.y}, color};
    const UiVertex d{{lo.x, hi.y}, {uvLo.x, uvLo.y}, color};
    Vertices.push_back(a);
    Vertices.push_back(b);
    Vertices.push_back(c);
    Vertices.push_back(a);
    Vertices.push_back(c);
    Vertices.push_back(d);
    Commands.back().Count += 6;
}

}  // namespace tommerly::engine
