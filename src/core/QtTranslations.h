#pragma once

#include <QString>

// Makes Qt's own texts (the buttons of question boxes, file dialogs, calendar pop-ups) and
// the default locale (month and day names of date pickers) follow the interface language
// (0 Polish, 1 Ukrainian; any other value counts as Polish) instead of the environment's
// LANG. Qt's translations come from the system's Qt translation folder; a missing file is
// logged and Qt's English texts stay. Replaces what an earlier call installed. Returns
// false when the translation file could not be loaded. Needs the application object.
bool installQtTranslations(int language);

// The file installQtTranslations loads for `language`, whether or not it exists.
QString qtTranslationFile(int language);
