// Small widget classes of the main window.  Their behaviour beyond what Qt
// gives comes with the toolbar-combo, tag and input packages.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QMenuBar>

class SheetFrame;
class SirelMain;

// The form's menu bar.
class myMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit myMenuBar(QWidget* parent = nullptr) : QMenuBar(parent) {}
};

// The dock "Dock1" that holds the spreadsheet.
class myQDockWidget : public QDockWidget {
    Q_OBJECT
public:
    myQDockWidget(const QString& title, SirelMain* window);
    bool mouseInside = false;
    SirelMain* window;
    SheetFrame* sheet = nullptr;  // the spreadsheet while it is open

protected:
    // Entering gives the dock (and the sheet) the keyboard, leaving gives it back.
    bool event(QEvent* event) override;
};

// On the main window: keeps g_pressedKeys, the plain keys held down.
class KeyPressEater : public QObject {
    Q_OBJECT
public:
    explicit KeyPressEater(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Toolbar combos.
class noflickerComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit noflickerComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
};

// Combos that fill their list only when opened.
class lazyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit lazyComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    bool notExpanded = true;
    QStringList fullList;
};

// One of the ten tag combos; slot is its tag slot 0..9.
class TagComboBox : public noflickerComboBox {
    Q_OBJECT
public:
    TagComboBox(int slot_, QWidget* parent = nullptr) : noflickerComboBox(parent), slot(slot_) {}
    int slot;
public slots:
    void editingFinished();
};

// Makes the combo's drop-down list as wide as its widest entry; null: nothing.
void ComboFitPopupWidth(QComboBox* combo);

// The key-binding editor over the actions; accepting it leaves the new keys
// on the actions.
class ShortcutSettings : public QDialog {
public:
    ShortcutSettings(const QList<QAction*>& actions, QWidget* parent);
    ~ShortcutSettings() override;
};
