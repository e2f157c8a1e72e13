#pragma once

// The program's four windows in a test: created as the program creates them,
// owned by the test until DestroyTestWindows(), and reached by the test and its
// helpers through the pointers below, which turn null once a window is gone.

#include "app/application.h"
#include "app/mainwindow.h"
#include "settings/windows/encoderoptionswindow.h"
#include "settings/windows/settingswindow.h"
#include "update/updatewindow.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

namespace {

QPointer<MainWindow> Form1;
QPointer<UpdateWindow> FrmUpdate2;
QPointer<EncoderOptionsWindow> FrmEncoderOptions;
QPointer<SettingsWindow> FrmSettings;

void pointAtWindowsOf(MainWindow *mainWindow)
{
    Form1 = mainWindow;
    FrmUpdate2 = mainWindow->updateWindow();
    FrmEncoderOptions = mainWindow->encoderOptionsWindow();
    FrmSettings = mainWindow->settingsWindow();
}

// Destroys the windows still there (the main window owns the other three).
[[maybe_unused]] void DestroyTestWindows()
{
    delete Form1.data();
}

// The windows as the program creates them at its start.
[[maybe_unused]] void CreateTestWindows()
{
    DestroyTestWindows();
    pointAtWindowsOf(CreateWindows().release());
}

// The program's start before its message loop, with these arguments.
[[maybe_unused]] void StartTestApplication(const QStringList &arguments)
{
    DestroyTestWindows();
    auto mainWindow = new MainWindow;
    StartApplication(*mainWindow, arguments);
    pointAtWindowsOf(mainWindow);
}

// The system's requests to end the program end it through the main window.
[[maybe_unused]] void EndTestProgramOnRequest()
{
    EndProgramOnRequest(*Form1);
}

// The Job list's rows as the list shows them, and the text of a cell (the
// columns: the file, its size, its status).
[[maybe_unused]] int JobRows()
{
    return Form1->jobList()->model()->rowCount();
}

[[maybe_unused]] QString JobText(int row, int column)
{
    return Form1->jobList()->model()->index(row, column).data().toString();
}

// Where the row shows, in the list's viewport.
[[maybe_unused]] QRect JobRowRect(int row)
{
    return Form1->jobList()->visualRect(Form1->jobList()->model()->index(row, 0));
}

// Takes every row out, as Clear does.
[[maybe_unused]] void ClearJobList()
{
    Form1->clearJobs();
}

} // namespace
