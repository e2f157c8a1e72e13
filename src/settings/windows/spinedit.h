#pragma once

// A whole-number field with up and down arrows whose text is free to hold a
// number outside its range while the user types it.
//
// value() is the text read as a whole number, or the minimum when the text is
// not one (empty, "-", too long). The arrows step from that value and never
// leave the range. setValue() brings the value into the range and sets the
// text only when the shown text changes. When the field loses the focus a
// value outside the range is brought into it. textChanged() is emitted for
// every change of the text, typed or set.

#include <QAbstractSpinBox>

class SpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue USER true)
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);

    int value() const;
    void setValue(int value);

    void stepBy(int steps) override;

signals:
    void textChanged(const QString &text);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int bounded(qint64 value) const;

    int m_minimum = 0;
    int m_maximum = 99;
};
