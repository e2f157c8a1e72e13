#pragma once

// Interface languages. A language is an INI file "<name>.ini" in the folder
// "Langs" beside the program; its section "Language" holds "key=text" lines.
// English is built in as the default of every lookup.

#include <QString>
#include <QStringList>

// The full path of the language file in force; empty until the settings
// window applies the stored language at start-up.
QString ActiveLanguageFile();
void SetActiveLanguageFile(const QString &path);

// The text for key from the active language file, or defaultText when there is
// no such file or key. The file is read afresh at every call.
QString LanguageText(const QString &key, const QString &defaultText);

// The language folder: ProgramFolder() + "Langs".
QString LanguageFolder();
// The file of the language called name in that folder: "<name>.ini".
QString LanguageFile(const QString &name);

// The language names found in folder, in name order ignoring case.
QStringList ListLanguages(const QString &folder);
