/*
 * Builds the main window's form in code from the command table. setupUi first creates the actions,
 * keyed by object name, then the central widget with the start label, then the menus and the two
 * toolbars. Menus and toolbars find their entries by name in those hashes, so actions must exist
 * before any menu or toolbar is filled. A name that matches neither a menu nor an action is
 * skipped without notice. setChecked later reaches actions through the same name lookup.
 */
#include "sirelmain/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "sirelmain/CommandTable.h"
#include "sirelmain/MainWidgets.h"

namespace {

// Every table text, title and shortcut is translated in the "SirelMainClass" context.
QString Tr(const char* text) { return QCoreApplication::translate("SirelMainClass", text); }

// Turns one table row into a new action owned by the window. A check value of 1 makes it
// checkable, and 2 makes it checkable and already checked. An empty tool tip or key leaves Qt's
// default, and Window scope keeps Qt's default shortcut behaviour.
QAction* MakeAction(QMainWindow* window, const CommandRow& row)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromUtf8(row.name));
    action->setText(Tr(row.text));
    if (row.check) action->setCheckable(true);
    if (row.check == 2) action->setChecked(true);
    if (*row.toolTip) action->setToolTip(Tr(row.toolTip));
    // The key text is translated, then parsed in portable form, as in "Ctrl+O".
    if (*row.key) action->setShortcut(QKeySequence(Tr(row.key), QKeySequence::PortableText));
    switch (row.scope) {
    case ShortcutScope::Window:
        break;
    case ShortcutScope::Application:
        action->setShortcutContext(Qt::ApplicationShortcut);
        break;
    case ShortcutScope::WindowNoRepeat:
        action->setAutoRepeat(false);
        break;
    }
    return action;
}

// Entries of a menu or toolbar: separators, actions and submenus in order.
template <typename Target>
void AddEntries(Target* target, const QStringList& entries, const Ui_SirelMainClass& form)
{
    for (const QString& entry : entries) {
        // The "---" test comes first, then menus before actions, so a name used for both is added
        // as the submenu.
        if (entry == QLatin1String("---"))
            target->addSeparator();
        else if (QMenu* sub = form.menu(entry))
            target->addAction(sub->menuAction());
        else if (QAction* action = form.action(entry))
            target->addAction(action);
    }
}

}  // namespace

void Ui_SirelMainClass::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("SirelMainClass"));
    window->resize(1010, 671);
    window->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    // Only rows flagged formAction become actions; a later entry with the same name replaces the
    // earlier one in the hash.
    for (int i = 0; i < g_commandRowCount; ++i)
        if (g_commandRows[i].formAction) m_actions.insert(g_commandRows[i].name, MakeAction(window, g_commandRows[i]));
    for (int i = 0; i < g_extraFormActionCount; ++i)
        m_actions.insert(g_extraFormActions[i].name, MakeAction(window, g_extraFormActions[i]));
    QAction* infos = m_actions.value(QStringLiteral("actionInfos"));
    infos->setEnabled(false);
    infos->setVisible(false);
    if (QAction* toggle = m_actions.value(QStringLiteral("actionToggle_colored_properties")))
        toggle->setIconText(Tr("Hide colored properties"));
    if (QAction* graph = m_actions.value(QStringLiteral("actionGraph"))) graph->setIconText(Tr("Graph per groups"));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setEnabled(true);
    centralWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    centralWidget->setMinimumSize(598, 347);
    horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    // A value of -1 keeps the style's default margin on three sides; the bottom margin is zero.
    verticalLayout->setContentsMargins(-1, -1, -1, 0);
    Startlabel = new QLabel(centralWidget);
    Startlabel->setObjectName(QStringLiteral("Startlabel"));
    Startlabel->setFrameShape(QFrame::NoFrame);
    Startlabel->setTextFormat(Qt::AutoText);
    Startlabel->setScaledContents(true);
    Startlabel->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(Startlabel);
    horizontalLayout->addLayout(verticalLayout);
    window->setCentralWidget(centralWidget);

    menuBar = new myMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 1010, 26));
    // Every menu exists before any is filled, so a submenu can stand anywhere.
    const QList<MenuLayout>& menus = FormMenus();
    for (const MenuLayout& layout : menus) {
        auto* menu = new QMenu(window);
        menu->setObjectName(QString::fromUtf8(layout.name));
        menu->setTitle(Tr(layout.title));
        m_menus.insert(menu->objectName(), menu);
    }
    m_menus.value(QStringLiteral("menuobjects"))->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // A menu named in another menu's entries is placed only as that submenu; every other menu goes
    // on the menu bar in FormMenus order.
    QSet<QString> submenus;
    for (const MenuLayout& layout : menus) {
        AddEntries(m_menus.value(layout.name), layout.entries, *this);
        for (const QString& entry : layout.entries)
            if (m_menus.contains(entry)) submenus.insert(entry);
    }
    for (const MenuLayout& layout : menus)
        if (!submenus.contains(layout.name)) menuBar->addMenu(m_menus.value(layout.name));
    window->setMenuBar(menuBar);

    const QList<MenuLayout>& bars = FormToolBars();
    mainToolBar = new QToolBar(window);
    AdvancedToolBar = new QToolBar(window);
    // Only the first two toolbar layouts are read: index 0 sets up the main toolbar and index 1
    // the advanced one.
    QToolBar* made[2] = {mainToolBar, AdvancedToolBar};
    for (int i = 0; i < 2; ++i) {
        made[i]->setObjectName(QString::fromUtf8(bars[i].name));
        made[i]->setWindowTitle(Tr(bars[i].title));
        made[i]->setAcceptDrops(true);
        made[i]->setIconSize(QSize(32, 32));
        made[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        AddEntries(made[i], bars[i].entries, *this);
    }
    AdvancedToolBar->setEnabled(true);
    // The main toolbar docks at the top, and the advanced toolbar on the right once the status bar
    // is set.
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);
    window->addToolBar(Qt::RightToolBarArea, AdvancedToolBar);

    // Activating any link in the start label triggers the Open action, whatever the link's target.
    QObject::connect(Startlabel, &QLabel::linkActivated, m_actions.value(QStringLiteral("actionOpen")),
                     &QAction::trigger);
    // Connects the window's on_<object>_<signal> slots by the object names set above, so it has to
    // run after every object exists.
    QMetaObject::connectSlotsByName(window);
}

void Ui_SirelMainClass::setChecked(const char* name, bool on, bool blocked) const
{
    QAction* target = action(QLatin1String(name));
    if (!target) return;
    // A blocker given null blocks nothing, so with blocked false the toggled signal still reaches
    // its listeners.
    const QSignalBlocker blocker(blocked ? target : nullptr);
    target->setChecked(on);
}
