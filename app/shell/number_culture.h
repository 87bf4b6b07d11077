#pragma once

#include <string>
#include <string_view>

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The app's own language: numbers on a device that names no locale it knows are written as in it.
inline constexpr std::string_view AppLocale = "nb-NO";

// Sets the process's number conventions from the device's locale (as the desktop's environment or the
// browser hands it over, or --locale), falling back to the app's own with a warning, and logs the choice.
void UseNumberCulture(engine::Platform& platform, const std::string& locale);

}  // namespace tommerly::app
