// The spreadsheet window that the dock "Dock1" holds while the spreadsheet is
// on: a tool bar (New, Fx, Selected, Titles, Undo, Redo) beside the sheet
// view.  It owns the sheet's model; the notification functions of
// SpreadSheet.h reach the sheet through it.
#pragma once

#include <QMainWindow>

#include "SheetFrame/SheetFrameForm.h"

class TableModel;

class SheetFrame : public QMainWindow, public Ui_SheetFrameClass {
    Q_OBJECT
public:
    explicit SheetFrame(QWidget* parent);
    ~SheetFrame() override;
    // The pointer is over the dock: the sheet drives the scene's selection
    // and current object, and ignores selection changes coming back.
    void SetMouseInside(bool inside);
    TableModel* Model() const { return m_model; }

protected:
    // Undo and redo keys with the focus in the sheet run once, here, and the
    // keys the sheet itself uses are kept from the main window's commands.
    bool event(QEvent* e) override;
    void enterEvent(QEvent* e) override;

private slots:
    void on_actionSelected_toggled(bool a);
    void on_actionNew_triggered();
    void on_actionFx_triggered();
    void on_actionUndo_triggered();
    void on_actioncopyTitles_toggled(bool a);

private:
    TableModel* m_model = nullptr;
};
