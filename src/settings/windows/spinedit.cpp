/*
 * The text is the field's only stored value: value() parses it at each call. Arrows and focus loss
 * write it back through setValue(), which applies the limits with bounded(). Typing passes
 * validate() alone, which checks the form and not the range.
 */
#include "settings/windows/spinedit.h"

#include <QLineEdit>
#include <QRegularExpression>

SpinEdit::SpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
    // Connected after the first text is set, so construction emits no textChanged().
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
}

void SpinEdit::setMinimum(int minimum)
{
    // A minimum above the maximum pulls it up: 120 on 0 to 99 gives 120 to 120.
    setRange(minimum, qMax(minimum, m_maximum));
}

void SpinEdit::setMaximum(int maximum)
{
    setRange(qMin(m_minimum, maximum), maximum);
}

void SpinEdit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    update();
}

int SpinEdit::value() const
{
    bool ok = false;
    const int number = lineEdit()->text().toInt(&ok);
    return ok ? number : m_minimum;
}

void SpinEdit::setValue(int value)
{
    const QString text = QString::number(bounded(value));
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps)
{
    // Added in 64 bits, so a typed 2147483647 plus 1 cannot overflow and ends at the maximum.
    setValue(bounded(qint64(value()) + steps));
}

int SpinEdit::bounded(qint64 value) const
{
    return int(qBound(qint64(m_minimum), value, qint64(m_maximum)));
}

QValidator::State SpinEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // Digits with an optional sign; whatever they add up to is the user's to
    // decide until the field loses the focus.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]*$"));
    return pattern.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    const int current = value();
    if (current < m_maximum)
        enabled |= StepUpEnabled;
    if (current > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    const int current = value();
    // A lone "-" reads as the minimum, which is in range, so it stays as typed.
    if (bounded(current) != current)
        setValue(current);
    QAbstractSpinBox::focusOutEvent(event);
}
