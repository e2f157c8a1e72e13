#pragma once

#include <QWidget>

// The main window's toolbar strip: a light command bar in the manner of the
// Windows 7 Explorer, with a bottom line and no top border. It holds the tool
// buttons; it has no behaviour of its own.
class TW7ToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit TW7ToolBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
