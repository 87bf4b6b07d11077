#include "engine/ar/site_pane_commands.h"

#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/site_pane.h"
#include "engine/script/script_number.h"

namespace tommerly::engine {
namespace {

size_t NumbersFrom(const ScriptLine& l) {
    return !l.Words.empty() && l.Words[0] == "model" ? 1 : 0;
}

}  // namespace

std::optional<std::string> SitePaneCommands::Check(const ScriptLine& l) const {
    const size_t i = NumbersFrom(l);
    if (l.Words.size() != i + 2) return "click-site needs two numbers (x z)";
    for (size_t k = i; k < i + 2; ++k)
        if (!ScriptNumber(l.Words[k])) return "not a number: " + l.Words[k];
    return std::nullopt;
}

ScriptStep SitePaneCommands::Run(const ScriptLine& l, const ScriptTick& tick, double) {
    if (tick.Frames == 0) {
        const size_t i = NumbersFrom(l);
        glm::vec3 p{*ScriptNumber(l.Words[i]), 0, *ScriptNumber(l.Words[i + 1])};
        if (i == 1) {
            if (_device.Site().ModelCount() == 0) return ScriptStep::Fail("no house stands on the site");
            p = _device.Site().ModelPointToSite(0, p);
        }
        const glm::vec2 pixel = _pane.FrameFor(_size).ToPixel(p);
        if (pixel.x < 0 || pixel.y < 0 || pixel.x >= float(_size.x) || pixel.y >= float(_size.y))
            return ScriptStep::Fail("the point is outside the site pane");
        _pane.Click(pixel, _size);
    }
    return _device.Holder().Walking() ? ScriptStep::Wait() : ScriptStep::Done();
}

}  // namespace tommerly::engine
