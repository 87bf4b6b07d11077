#include "app/screens/home/home_card_look.h"

#include "core/common/unicode.h"

namespace tommerly::app {

HomeCardLook HomeCardLook::For(const core::HomeCard& c) {
    namespace p = palette;
    HomeCardLook k;
    const bool on = c.Enabled;
    k.Height = c.Large ? 132 : c.StatusNo ? 94 : 76;
    k.Thumb = c.Large ? 88 : 52;
    k.TextX = k.Thumb + 26;
    k.TextW = 327 - k.Thumb;
    k.TitleY = c.Large ? 16 : 15;
    k.TitleSize = c.Large ? 20 : 17;
    k.SubtitleY = c.Large ? 44 : 38;
    k.StatusY = c.Large ? 96 : 62;
    k.Frame = Faded(p::Line, on);
    k.Fill = Faded(p::Panel, on);
    k.ThumbFrame = Faded(p::Line, on);
    k.ThumbFill = Faded(p::Panel2, on);
    k.Title = on ? p::Ink : Faded(p::Dim, on);
    k.Subtitle = Faded(p::Dim, on);
    k.Meta = Faded(p::Dim, on);
    // A status about deviations stands out in the accent, whatever else the card is.
    k.Status = c.StatusNo && c.StatusNo->find("avvik") != std::string::npos ? p::Timber : Faded(p::Dim, on);
    k.Icon = on ? p::Timber : palette::DisabledIcon;
    if (c.BadgeNo) {
        const auto chars = core::Unicode::ToUtf16(*c.BadgeNo).size();
        k.BadgeW = 7.5f * static_cast<float>(chars) + 14;
        k.BadgeFilled = c.BadgeIsBas;
        k.BadgeInk = c.BadgeIsBas ? p::OnTimber : p::Ink;
    }
    return k;
}

}  // namespace tommerly::app
