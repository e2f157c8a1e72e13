#include "widgets/accessiblenames.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// A label's text as read aloud: "&&" is an ampersand, a single '&' marks the
// mnemonic and is not read.
QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

void nameEditor(QLineEdit *editor, const QWidget *owner)
{
    if (editor)
        editor->setAccessibleName(ControlName(owner));
}

} // namespace

QString ControlName(const QWidget *control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    const auto labels = control->window()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() == control)
            return withoutMnemonic(label->text());
    }
    return QString();
}

void NameInnerEditors(QWidget *window)
{
    const auto lists = window->findChildren<QComboBox *>();
    for (QComboBox *list : lists) {
        if (list->window() != window)
            continue;
        nameEditor(list->lineEdit(), list);
        // The drop-down list is a control of its own while it is open.
        list->view()->setAccessibleName(ControlName(list));
    }
    const auto fields = window->findChildren<QAbstractSpinBox *>();
    for (QAbstractSpinBox *field : fields) {
        if (field->window() == window)
            nameEditor(field->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly), field);
    }
}
