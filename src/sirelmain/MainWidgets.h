// Small widget classes of the main window: the dock, the key filter, the
// toolbar combos and the key-binding editor.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QKeySequence>
#include <QMetaType>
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

// Toolbar combos.  An open list pauses the scene (g_popupOpen); the combo
// grows to its current text.
class noflickerComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit noflickerComboBox(QWidget* parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
public slots:
    // Minimum width: 1.2 times the width of the current text and "____".
    void adj(int index);
};

// Combos that fill their list only when opened: until then they hold at most
// the current entry, so refilling them after every change of the groups costs
// nothing in the widget.
class lazyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit lazyComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    bool notExpanded = true;
    QStringList fullList;
    // The names the list shows once opened; the combo is not expanded again.
    void SetList(const QStringList& names);
    void showPopup() override;
    void hidePopup() override;
    using QComboBox::setCurrentIndex;
public slots:
    // Empty text: nothing selected, nothing signalled.  Otherwise the first
    // entry ending with the text; a combo that is not expanded holds just it.
    void setCurrentIndex(const QString& text);
};

// One of the ten tag combos; slot is its tag slot 0..9.  Finishing an edit
// commits the text as the slot's tag and gives the keyboard back.
class TagComboBox : public noflickerComboBox {
    Q_OBJECT
public:
    TagComboBox(int slot_, QWidget* parent = nullptr) : noflickerComboBox(parent), slot(slot_) {}
    int slot;
public slots:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_committing = false;
};

// Makes the combo's drop-down list as wide as its widest entry; null: nothing.
void ComboFitPopupWidth(QComboBox* combo);

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// One command in the key-binding editor.
struct ShortcutItem {
    QAction* action;
    QKeySequence sequence;  // as edited so far
    QTreeWidgetItem* item;  // its row
};
Q_DECLARE_METATYPE(ShortcutItem*)

// The key-binding editor over the actions; accepting it leaves the new keys
// on the actions.  Cancel, export and import change no action.
class ShortcutSettings : public QDialog {
    Q_OBJECT
public:
    ShortcutSettings(const QList<QAction*>& actions, QWidget* parent);
    ~ShortcutSettings() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void accept() override;
    void removeKeySequence();
    void filterChanged(const QString& f);
    void commandChanged(QTreeWidgetItem* current);
    void keyChanged();
    void exportAction();
    void importAction();

private:
    struct Form {
        QGroupBox* groupBox;
        QLabel* filterLabel;
        QLineEdit* filterEdit;
        QTreeWidget* commandList;
        QPushButton* defaultButton;
        QPushButton* importButton;
        QPushButton* exportButton;
        QGroupBox* seqGrp;
        QLabel* label_2;
        QLineEdit* shortcutEdit;
        QToolButton* resetButton;
        QToolButton* removeButton;
        QLabel* infoLabel;
        QDialogButtonBox* buttonBox;
    };
    void SetupForm();
    // Fills shortcutEdit from the current row; every later key is checked.
    void ShowCurrentSequence();
    bool ConflictCheck(const QKeySequence& sequence);

    QList<ShortcutItem*> m_items;  // owned
    QList<QAction*> m_actions;
    QStringList m_texts;
    QList<QKeySequence> m_shortcuts;
    Form ui;
    int m_keys[4] = {0, 0, 0, 0};
    int m_keyCount = 0;
    bool m_fresh = true;
};
