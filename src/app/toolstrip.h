#pragma once

#include <QWidget>

// The main window's tool strip: a light command bar with a soft gradient and
// a bottom line, but no top border. It holds the tool buttons; it has no
// behaviour of its own.
class ToolStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ToolStrip(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
