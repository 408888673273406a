// The spreadsheet window that the dock "Dock1" holds while it is open.
#pragma once

#include <QWidget>

class SheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit SheetFrame(QWidget* parent);
    ~SheetFrame() override;
    // The mouse is over the dock: the sheet takes the keyboard.
    void SetMouseInside(bool inside);
};
