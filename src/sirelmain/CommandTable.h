// The main window's commands: one table of the form's actions (object name,
// text, key, check state, tooltip, shortcut scope) and the menu layout that
// places them.  A command is identified by its action's object name; its
// number is the name's position in g_commandNames.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

enum class ShortcutScope {
    Window,               // the default
    Application,          // works whatever window has the focus
    WindowNoRepeat,       // the whole window, as Window; holding the key does not repeat
};

struct CommandRow {
    const char* name;     // object name = command name
    const char* text;     // menu text (translated in the context "SirelMainClass")
    const char* key;      // shortcut in portable text, "" for none
    int check;            // 0 not checkable, 1 checkable, 2 checkable and checked
    const char* toolTip;  // "" keeps Qt's default (the text)
    ShortcutScope scope;
    bool formAction;      // false: a reserved number without an action in the form
};

// The built-in commands in command-number order, then the form's actions
// that carry no command number.
extern const CommandRow g_commandRows[];
extern const int g_commandRowCount;  // 147
extern const CommandRow g_extraFormActions[];
extern const int g_extraFormActionCount;

// One menu of the form: its object name, title and entries in order; "---"
// is a separator, a name starting with "menu" a submenu defined further on.
struct MenuLayout {
    const char* name;
    const char* title;
    QStringList entries;
};
// The menu bar's menus in order, then the submenus.
const QList<MenuLayout>& FormMenus();
// The two form toolbars: object name, title and entries.
const QList<MenuLayout>& FormToolBars();

// The command names: the built-in ones, then the plug-in's.
extern QStringList g_commandNames;

// The menu walk: appends the menu's actions depth first, a submenu's own
// actions where the submenu stands; separators are skipped.
void CollectMenuActions(QMenu* menu, QList<QAction*>& out);
