#pragma once

// What the preset commands of the encoder options window ask the user, and
// the problems they tell: a name, a yes or no before a preset is replaced or
// deleted, a file to export to or to import from. The program shows dialogs
// over the window; tests put stand-ins here.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct PresetDialogs
{
    // The name of a preset to save; none when cancelled.
    std::function<std::optional<QString>(QWidget *owner)> askName;
    // Yes to the question.
    std::function<bool(QWidget *owner, const QString &question)> confirm;
    // The file to export to, offered under suggestedName; empty when cancelled.
    std::function<QString(QWidget *owner, const QString &suggestedName)> fileToWrite;
    // The file to import from; empty when cancelled.
    std::function<QString(QWidget *owner)> fileToRead;
    // Tells a problem; returns once it was read.
    std::function<void(QWidget *owner, const QString &text)> tell;
};

// Stand-ins for the dialogs; one left empty is the program's dialog.
void SetPresetDialogs(PresetDialogs dialogs);

std::optional<QString> AskPresetName(QWidget *owner);
bool ConfirmPresetChange(QWidget *owner, const QString &question);
QString AskPresetFileToWrite(QWidget *owner, const QString &suggestedName);
QString AskPresetFileToRead(QWidget *owner);
void TellPresetProblem(QWidget *owner, const QString &text);
