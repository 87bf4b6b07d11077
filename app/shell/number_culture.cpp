#include "app/shell/number_culture.h"

#include "core/common/device_culture.h"
#include "engine/platform/device_locale.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

void UseNumberCulture(engine::Platform& platform, const std::string& locale) {
    auto culture = engine::DeviceLocale::Conventions(locale);
    if (!culture) {
        platform.Log.Warning("[Tommerly] no number conventions for the locale \"" + locale + "\"; using " +
                             std::string(AppLocale));
        culture = engine::DeviceLocale::Conventions(AppLocale);
    }
    if (!culture) return;
    core::DeviceCulture::Set(culture->DecimalMark, culture->NegativeSign);
    platform.Log.Info("[Tommerly] numbers as in " + culture->Locale + " (decimal mark \"" +
                      culture->DecimalMark + "\", minus \"" + culture->NegativeSign + "\")");
}

}  // namespace tommerly::app
