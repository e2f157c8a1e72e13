#pragma once

// The names a screen reader gives a window's controls. A label beside a
// control names it as its buddy; a control that shows no text has an
// accessible name of its own. The text fields inside editable lists and
// number fields, and the drop-downs of lists, are controls of their own for a
// screen reader, so they carry the name of the control they belong to.

#include <QString>

class QWidget;

// The control's name as a screen reader gives it: its accessible name, or else
// the text of the label whose buddy it is (without the '&' of a mnemonic).
QString ControlName(const QWidget *control);

// Gives the text field of every editable list and number field in window, and
// the drop-down of every list, the name of its list or field. Run again
// whenever the texts change language.
void NameInnerEditors(QWidget *window);
