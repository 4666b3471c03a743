// Qt's own texts in the user's language: the fields' context menu (Undo,
// Cut, Paste, Select All...) and the names of keys in shortcuts, as the
// other Qt programs on the desktop show them. The program's own captions
// and messages are not translated.
#pragma once

namespace korvane {

// Installs Qt's translation (qtbase_<language>.qm from Qt's translations
// folder, Debian's qt6-translations-l10n) for the user's languages
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), if there is one. The layout
// direction stays as it was: a right-to-left translation (Arabic, Hebrew)
// would mirror the windows, whose captions stay English; -reverse still
// mirrors them. Call once, after the application object is made and before
// the windows are.
void LoadQtTranslations();

}  // namespace korvane
