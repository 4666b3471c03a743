// The user's regional number format, read from the platform.
#pragma once

#include <functional>

#include "numeric/numbertext.h"

namespace korvane {

// The separator texts of the user's regional settings, as the platform
// keeps them (PlatformRegionalTexts).
RegionalTexts SystemRegionalTexts();

// Reads the separators from the current source and makes them the
// process-wide number format. Runs at start-up and whenever a window or the
// application is told that the regional settings changed
// (QEvent::LocaleChange): one watcher on the application object reloads the
// format for every window.
void LoadNumberFormat();

// Installs that watcher; idempotent. The controls install it with the
// application object, so every program with a window has it.
void InstallRegionalWatcher();

// Replaces the source of the separator texts; an empty function restores the
// system's. For tests, which pin the format they need.
void SetRegionalSource(std::function<RegionalTexts()> source);

}  // namespace korvane
