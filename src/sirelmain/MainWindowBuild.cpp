// Building the main window around its form: toolbars and their combos, the
// tag toolbar, the command routing through one signal mapper, the dock, the
// worker threads, the start page and the buttons at the right end of the
// menu bar; the scene view made afterwards; the tag combos' refill.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QGLFormat>
#include <QGLWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalMapper>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoView>
#include <QVBoxLayout>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Preferences/SettingsFile.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/Particles.h"
#include "sirelmain/CommandTable.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

namespace {

// The order is fixed: index 0 is the full-screen button, 1 is minimize and 2 is close, as
// BuildCornerButtons reads them. Each entry is a path without its extension.
const char* const kCornerPictures[3] = {":/SirelMain/0Data/bigsBW/window_undock",
                                        ":/SirelMain/0Data/bigsBW/window_minimize",
                                        ":/SirelMain/0Data/bigsBW/window_close"};

// The picture, with its double-size pressed variant for the selected mode.
QIcon CornerIcon(const char* base)
{
    // The normal state uses base plus ".png", and the Selected mode uses base plus
    // "_2x_pressed.png"; no size is given, so the file is chosen by mode.
    QIcon icon(QString::fromUtf8(base) + ".png");
    icon.addFile(QString::fromUtf8(base) + "_2x_pressed.png", QSize(), QIcon::Selected);
    return icon;
}

QLabel* AddLabel(QToolBar* bar, const QString& text)
{
    // The label is parented to the bar, which deletes it.
    auto* label = new QLabel(text, bar);
    bar->addWidget(label);
    return label;
}

// A label, then a new widget of the toolbar.
template <typename Widget>
Widget* AddLabelled(QToolBar* bar, const QString& label)
{
    // An empty label adds no text, as for the sort-direction button and the search widgets.
    if (!label.isEmpty()) AddLabel(bar, label);
    auto* widget = new Widget(bar);
    bar->addWidget(widget);
    return widget;
}

// Every menu reachable from the menu bar, submenus included.
void CollectMenus(const QList<QAction*>& actions, QList<QMenu*>& out)
{
    // Depth first: each menu is appended before its submenus, and actions without a menu are
    // skipped.
    for (QAction* action : actions)
        if (QMenu* menu = action->menu()) {
            out.append(menu);
            CollectMenus(menu->actions(), out);
        }
}

}  // namespace

void SirelMain::InitCommandNames()
{
    // Built-in names are rebuilt in table order, so index k of g_commandNames below commandBase is
    // the row RunCommand receives.
    g_commandNames.clear();
    for (int i = 0; i < g_commandRowCount; ++i) g_commandNames.append(QString::fromUtf8(g_commandRows[i].name));
}

void SirelMain::BuildWindow()
{
    // setupUi must come first, because every ui.action and ui.menu lookup below needs the form's
    // widgets.
    ui.setupUi(this);

    // The undo view exists from the start but stays hidden.
    undoView = new QUndoView(g_undoGroup, this);
    undoView->hide();

    // The Hidden menu never opens; its actions keep their keys.
    QMenu* hidden = ui.menu(QStringLiteral("menuHidden"));
    // The menu stays under the menu bar, so BuildRouting still collects and routes its actions.
    hidden->setEnabled(false);
    hidden->menuAction()->setVisible(false);

    for (int i = 0; i < 5; ++i) {
        // Five panels in m_status[0..4], each with stretch 1, so they share the status bar
        // equally.
        m_status[i] = new QLabel(this);
        m_status[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_status[i]->setTextFormat(Qt::PlainText);  // object and group texts come from data
        statusBar()->addWidget(m_status[i], 1);
    }

    disableSimMenu();  // ready once the fingerprints are

    auto* selections = new QActionGroup(this);
    // Exclusive: checking one of the four selections or All Selections unchecks the rest.
    // Selection 1 starts checked.
    selections->setExclusive(true);
    for (const char* name :
         {"actionSelection_1", "actionSelection_2", "actionSelection_3", "actionSelection_4", "actionAll_Selections"})
        selections->addAction(ui.action(QString::fromUtf8(name)));
    ui.action(QStringLiteral("actionSelection_1"))->setChecked(true);
    ui.action(QStringLiteral("actionAnimations"))->setChecked(true);

    // Toolbars and their widgets must exist before the toolBars list is filled below and before
    // the focus policies are set.
    BuildToolBars();
    BuildTagToolBar();

    InitCommandNames();
    // commandBase is the number of built-in names. Pg_AddActionNames appends plugin names after
    // them, and OnMenu uses this split to tell built-in commands from plugin ones.
    commandBase = g_commandNames.size();
    Pg_AddActionNames(g_commandNames);
    // Plugin menus are made before BuildRouting, so their actions are routed too.
    Pg_CreateMenu(this, ui.menuBar);

    toolBars = {ui.mainToolBar, ui.AdvancedToolBar, dropdownsToolBar, pluginToolBar,
                searchToolBar,  organizeToolBar,    tagToolBar};
    // Whether the plugin toolbar shows comes from the hook's result, which is stored before
    // ApplyToolBarOptions reads it.
    g_opt.pluginToolbar = Pg_AddToolbarActions(toolBars);
    ApplyToolBarOptions();

    // Routing runs once all menus exist; LoadShortcuts below depends on the shortcutActions it
    // gathers.
    BuildRouting();

    // The dock starts hidden. Its two signals adjust its frame and its title bar as it floats or
    // moves.
    dock = new myQDockWidget(tr("Dock1"), this);
    dock->hide();
    connect(dock, &QDockWidget::topLevelChanged, this, &SirelMain::dockWidget_topLevelChanged);
    connect(dock, &QDockWidget::dockLocationChanged, this, &SirelMain::dockWidget_dockLocationChanged);

    // Each worker thread is made only when its global is still null, and the address of that
    // global is handed to the thread.
    if (!g_flipflopThread) g_flipflopThread = new FlipflopThreadClass(&g_flipflopThread, this);
    // The first thread's signals go to the onThread slots without a suffix and the background
    // thread's go to those ending in 2, so the two threads never share a handler.
    connect(g_flipflopThread, &WorkerThread::startGenerate, this, &SirelMain::onThreadStart);
    connect(g_flipflopThread, &WorkerThread::endGenerate, this, &SirelMain::onThreadStop);
    connect(g_flipflopThread, &WorkerThread::Step, this, &SirelMain::onThreadStep);
    connect(g_flipflopThread, &FlipflopThreadClass::InfoBox, this, &SirelMain::onThreadInfoBox);
    if (!g_bgThread) g_bgThread = new BgThreadClass(&g_bgThread, this);
    connect(g_bgThread, &WorkerThread::startGenerate, this, &SirelMain::onThreadStart2);
    connect(g_bgThread, &WorkerThread::endGenerate, this, &SirelMain::onThreadStop2);
    connect(g_bgThread, &WorkerThread::Step, this, &SirelMain::onThreadStep2);

    // With click focus only, tabbing does not move the keyboard into these widgets, so the window
    // keeps key presses.
    for (QWidget* w : std::initializer_list<QWidget*>{
             dock, comboBoxClusterBy, binsEdit, searchEdit, comboBoxSearchProp, checkSelect, checkAppend, buttonPrev,
             buttonNext, sortDirButton, comboBoxProp, comboBoxSort, comboBoxDest, comboBoxDest2, comboBoxFocus,
             comboBoxSelect})
        w->setFocusPolicy(Qt::ClickFocus);
    // With the application-wide context, this key works in any window of the program, not only
    // while the main window has focus.
    ui.action(QStringLiteral("actionCopy_Property_to_clipboard"))->setShortcutContext(Qt::ApplicationShortcut);
    setFocus();

    // Loading must follow BuildRouting, because stored keys are applied to shortcutActions.
    LoadShortcuts();
    // Set after loading, so any stored key for Select None is replaced by Escape here.
    ui.action(QStringLiteral("actionSelect_None"))->setShortcut(QKeySequence(Qt::Key_Escape));

    disableSaveMenu();  // until a set is open

    // The start page: a link that opens files, above the splash picture.
    const bool dark = g_opt.blackAndWhite;
    // In black-and-white mode the link is grey and the black-and-white splash is used; otherwise
    // the link is blue and the colour splash is shown.
    ui.Startlabel->setText(
        QStringLiteral("<p><a href=\"test\"><span style=\" text-decoration: underline; color:%1;\">%2</span></a>"
                       "<br><img src=\"%3\"/></p>")
            .arg(dark ? "#a0a0a0" : "#0000ff", tr("Open a SDF file with the menu File-&gt;Open or click on this link "),
                 dark ? ":/SirelMain/0Data/bigsBW/splashBW.PNG" : ":/SirelMain/0Data/splash2.png"));

    ui.action(QStringLiteral("actionSplitter"))->setVisible(false);
    // There is no system frame; the corner buttons built next take over minimize and close.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    BuildCornerButtons();

    QList<QMenu*> menus;
    CollectMenus(ui.menuBar->actions(), menus);
    // Every menu, submenus included, gets this hook, so opening any of them clears dragAllowed.
    for (QMenu* menu : menus) connect(menu, &QMenu::aboutToShow, this, [this]() { dragAllowed = false; });
}

void SirelMain::BuildToolBars()
{
    // The form's main bar goes to the left edge and its advanced bar to the right.
    addToolBar(Qt::LeftToolBarArea, ui.mainToolBar);
    addToolBar(Qt::RightToolBarArea, ui.AdvancedToolBar);

    organizeToolBar = addToolBar(tr("Organize by:"));
    organizeToolBar->setObjectName(QStringLiteral("Organize by:"));
    comboBoxClusterBy = AddLabelled<noflickerComboBox>(organizeToolBar, tr("Organize by:"));
    binsEdit = AddLabelled<QLineEdit>(organizeToolBar, tr("Bins:"));
    // The field is fixed at 50 pixels, and pressing Return in it calls onBin.
    binsEdit->setFixedWidth(50);
    organizeToolBar->addAction(ui.action(QStringLiteral("actionMain_Clusters")));
    connect(comboBoxClusterBy, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &SirelMain::onClusterBySelected);
    connect(binsEdit, &QLineEdit::returnPressed, this, &SirelMain::onBin);

    dropdownsToolBar = addToolBar(tr("Dropdowns"));
    dropdownsToolBar->setObjectName(QStringLiteral("Dropdowns"));
    comboBoxProp = AddLabelled<noflickerComboBox>(dropdownsToolBar, tr("Display:"));
    comboBoxSort = AddLabelled<noflickerComboBox>(dropdownsToolBar, tr("Sort:"));
    // With no label, this QToolButton shows the actionDir action with an up arrow for the sort
    // direction.
    sortDirButton = AddLabelled<QToolButton>(dropdownsToolBar, QString());
    sortDirButton->setArrowType(Qt::UpArrow);
    sortDirButton->setDefaultAction(ui.action(QStringLiteral("actionDir")));
    comboBoxDest = AddLabelled<noflickerComboBox>(dropdownsToolBar, tr("Send To:"));
    comboBoxDest2 = AddLabelled<lazyComboBox>(dropdownsToolBar, tr("Or:"));
    comboBoxSelect = AddLabelled<noflickerComboBox>(dropdownsToolBar, tr("Select:"));
    comboBoxFocus = AddLabelled<lazyComboBox>(dropdownsToolBar, tr("View:"));
    // Prev and Next belong to the window, not to any bar, and start hidden.
    buttonPrev = new QPushButton(tr("Prev"), this);
    buttonPrev->hide();
    buttonNext = new QPushButton(tr("Next"), this);
    buttonNext->hide();

    pluginToolBar = new QToolBar(tr("Plugin Toolbar"), this);
    pluginToolBar->setObjectName(QStringLiteral("Plugin Toolbar"));
    addToolBar(Qt::RightToolBarArea, pluginToolBar);
    // Each addToolBarBreak starts a new row in the top area, so bars added later do not share a
    // row with the ones before.
    addToolBarBreak(Qt::TopToolBarArea);

    // The "Search" command puts this bar into the window.
    searchToolBar = new QToolBar(tr("Search"));
    // The bar is made without a parent; DestroyWindowParts deletes it only while it still has
    // none.
    searchToolBar->setObjectName(QStringLiteral("Search"));
    buttonSearch = new QPushButton(tr("Search"), searchToolBar);
    buttonSearch->setMaximumHeight(20);
    searchToolBar->addWidget(buttonSearch);
    searchEdit = AddLabelled<QLineEdit>(searchToolBar, QString());
    searchEdit->setFixedWidth(100);
    comboBoxSearchProp = AddLabelled<noflickerComboBox>(searchToolBar, QString());
    QAction* findPrevious = ui.action(QStringLiteral("actionFind_Previous"));
    QAction* findNext = ui.action(QStringLiteral("actionFind_Next"));
    searchToolBar->addAction(findPrevious);
    searchToolBar->addAction(findNext);
    checkRegEx = new QCheckBox(tr("RegEx"), searchToolBar);
    checkRegEx->setToolTip(tr("Use regular expressions to search in properties"));
    searchToolBar->addWidget(checkRegEx);
    checkSelect = new QCheckBox(tr("Select"), searchToolBar);
    searchToolBar->addWidget(checkSelect);
    checkAppend = new QCheckBox(tr("Append"), searchToolBar);
    searchToolBar->addWidget(checkAppend);
    buttonDone = new QPushButton(tr("Done"), searchToolBar);
    buttonDone->setMaximumHeight(20);
    searchToolBar->addWidget(buttonDone);
    searchToolBar->hide();
    // Black-and-white mode uses the style's standard arrows; otherwise the picture files are used.
    if (g_opt.blackAndWhite) {
        findNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        findPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    } else {
        findNext->setIcon(QIcon(QStringLiteral(":/SirelMain/0Data/bigsBW/arrowright.png")));
        findPrevious->setIcon(QIcon(QStringLiteral(":/SirelMain/0Data/bigsBW/arrowleft.png")));
    }

    using StringSignal = void (QComboBox::*)(const QString&);
    // One pointer to the QString overload of currentIndexChanged is shared by the combos below.
    const StringSignal indexChanged = QOverload<const QString&>::of(&QComboBox::currentIndexChanged);
    connect(searchEdit, &QLineEdit::editingFinished, this, &SirelMain::OnSearchText);
    connect(comboBoxSearchProp, indexChanged, this, &SirelMain::OnSearchSelected);
    connect(buttonPrev, &QPushButton::clicked, this, &SirelMain::OnSearchPrev);
    connect(buttonNext, &QPushButton::clicked, this, &SirelMain::OnSearchNext);
    connect(buttonDone, &QPushButton::clicked, this, &SirelMain::OnSearchDone);
    connect(buttonSearch, &QPushButton::clicked, this, &SirelMain::OnSearchText);
    connect(sortDirButton, &QToolButton::toggled, this, &SirelMain::OnsortDir);
    connect(checkSelect, &QCheckBox::clicked, this, &SirelMain::OnSearchSelect);
    connect(checkAppend, &QCheckBox::clicked, this, &SirelMain::OnSearchAppend);
    connect(comboBoxProp, indexChanged, this, &SirelMain::OnPropertySelected);
    // Sort uses activated, so only a choice made by the user sorts. The other combos use
    // currentIndexChanged, which also fires for changes made in code.
    connect(comboBoxSort, QOverload<const QString&>::of(&QComboBox::activated), this, &SirelMain::OnSortSelected);
    connect(comboBoxDest, indexChanged, this, &SirelMain::OnDestClusterSelected);
    // Both destination combos reach the same handler.
    connect(comboBoxDest2, indexChanged, this, &SirelMain::OnDestClusterSelected);
    connect(comboBoxSelect, indexChanged, this, &SirelMain::OnSelectCluster);
    connect(comboBoxFocus, indexChanged, this, &SirelMain::OnClusterFocusSelected);
    addToolBarBreak(Qt::TopToolBarArea);
}

void SirelMain::BuildTagToolBar()
{
    // Like the search bar, this bar is made without a parent.
    tagToolBar = new QToolBar(tr("Tag Toolbar"));
    tagToolBar->setObjectName(QStringLiteral("Tag Toolbar"));
    tagToolBar->setFocusPolicy(Qt::ClickFocus);
    tagToolBar->setIconSize(QSize(16, 16));
    comboBoxTagProp = AddLabelled<noflickerComboBox>(tagToolBar, tr(" Tag:"));
    comboBoxTagProp->setFocusPolicy(Qt::ClickFocus);
    connect(comboBoxTagProp, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &SirelMain::OnTagPropSelected);
    for (int i = 0; i < 10; ++i) {
        // Labels read 1 to 9 and then 0 for the tenth combo: i = 0 gives " 1:" and i = 9 gives
        // "0:".
        AddLabel(tagToolBar, i < 9 ? QStringLiteral(" %1:").arg(i + 1) : QStringLiteral("0:"));
        auto* combo = new TagComboBox(i, tagToolBar);
        combo->setEditable(true);
        combo->setFocusPolicy(Qt::ClickFocus);
        tagToolBar->addWidget(combo);
        // tagCombos[i] is the combo for tag slot i, the same number the TagComboBox keeps.
        tagCombos[i] = combo;
        connect(combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
                &SirelMain::OnTagSelected);
        // currentIndexChanged reports a picked entry and activated reports a choice by the user.
        // editTextChanged fires on each edit for TagResizeLinedit, and the line edit's
        // editingFinished commits through the combo.
        connect(combo, QOverload<const QString&>::of(&QComboBox::activated), this, &SirelMain::OnTagTextChanged);
        connect(combo, &QComboBox::editTextChanged, this, &SirelMain::TagResizeLinedit);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, &TagComboBox::editingFinished);
    }
    {
        // Blocked so that filling the list does not call OnTagPropSelected. Index -1 leaves no
        // property chosen, which matches the cleared g_tagProperty.
        const QSignalBlocker blocker(comboBoxTagProp);
        comboBoxTagProp->addItems(g_tagProperties);
        comboBoxTagProp->setCurrentIndex(-1);
    }
    g_tagProperty.clear();
    // ApplyToolBarOptions decides later whether the bar is shown.
    tagToolBar->hide();
}

void SirelMain::ApplyToolBarOptions()
{
    // Each option sets both the action's check mark and its bar's visibility, so the two agree.
    ui.action(QStringLiteral("actionMain_Toolbar"))->setChecked(g_opt.mainToolbar);
    ui.mainToolBar->setVisible(g_opt.mainToolbar);
    ui.action(QStringLiteral("actionTag_Toolbar"))->setChecked(g_opt.tagToolbar);
    // The tag bar is put into or taken out of the top area rather than only being hidden.
    if (g_opt.tagToolbar) {
        addToolBar(Qt::TopToolBarArea, tagToolBar);
        tagToolBar->show();
    } else {
        removeToolBar(tagToolBar);
        tagToolBar->hide();
    }
    ui.action(QStringLiteral("actionDropdowns_Toolbar"))->setChecked(g_opt.dropdownsToolbar);
    dropdownsToolBar->setVisible(g_opt.dropdownsToolbar);
    ui.action(QStringLiteral("actionAdvanced_Toolbar"))->setChecked(g_opt.advancedToolbar);
    ui.AdvancedToolBar->setVisible(g_opt.advancedToolbar);
    ui.action(QStringLiteral("actionPlugin_Toolbar"))->setChecked(g_opt.pluginToolbar);
    pluginToolBar->setVisible(g_opt.pluginToolbar);
}

void SirelMain::BuildRouting()
{
    // Every action under the menu bar's menus, in menu order, becomes a routed command.
    menuActions.clear();
    for (QAction* entry : ui.menuBar->actions())
        if (entry->menu()) CollectMenuActions(entry->menu(), menuActions);
    for (QAction* action : menuActions) {
        menuActionNames.append(action->objectName());
        const QKeySequence key = action->shortcut();
        // Example: an action with tooltip "Open" and key Ctrl+O ends up with "Open (Ctrl+O)".
        if (!key.isEmpty())
            action->setToolTip(action->toolTip() + " (" + key.toString(QKeySequence::PortableText) + ")");
    }
    commandMapper = new QSignalMapper(this);
    for (int i = 0; i < menuActions.size(); ++i) {
        // The mapper turns each trigger into the action's index in menuActions; OnMenu turns that
        // index back into a name through menuActionNames.
        connect(menuActions[i], &QAction::triggered, commandMapper, QOverload<>::of(&QSignalMapper::map));
        commandMapper->setMapping(menuActions[i], i);
    }
    connect(commandMapper, &QSignalMapper::mappedInt, this, &SirelMain::OnMenu);
    shortcutActions.clear();
    // Only actions visible at this point are offered for key binding and searched by
    // MainActionByName.
    for (QAction* action : menuActions)
        if (action->isVisible()) shortcutActions.append(action);
}

void SirelMain::BuildCornerButtons()
{
    // A second menu bar, in the top-right corner of the form's menu bar, holds the full-screen,
    // minimize and close buttons.
    auto* corner = new QMenuBar(ui.menuBar);
    ui.menuBar->setCornerWidget(corner, Qt::TopRightCorner);
    QAction* fullScreen = ui.action(QStringLiteral("actionFull_screen_mode"));
    // It is checkable so the button shows whether full-screen mode is on.
    fullScreen->setCheckable(true);
    fullScreen->setIcon(CornerIcon(kCornerPictures[0]));
    corner->addAction(fullScreen);
    cornerMin = new QAction(CornerIcon(kCornerPictures[1]), QStringLiteral("min"), corner);
    connect(cornerMin, &QAction::triggered, this, &QWidget::showMinimized);
    corner->addAction(cornerMin);
    cornerClose = new QAction(CornerIcon(kCornerPictures[2]), QStringLiteral("close"), corner);
    // Ends the process at once, without the shut-down steps.
    connect(cornerClose, &QAction::triggered, this, []() { MainCornerClose(); });
    corner->addAction(cornerClose);
}

void SirelMain::DestroyWindowParts()
{
    // Bars that are not in the window have no parent.
    for (QToolBar* bar : {searchToolBar, tagToolBar})
        if (bar && !bar->parent()) delete bar;
    // Both pointers are cleared either way, and sheetFrame is set to null after its delete, so a
    // second call deletes nothing twice.
    searchToolBar = tagToolBar = nullptr;
    delete sheetFrame;
    sheetFrame = nullptr;
}

void SirelMain::OnMenu(int item)
{
    // Indices come from the mapper; anything outside menuActionNames is ignored.
    if (item < 0 || item >= menuActionNames.size()) return;
    const QString& name = menuActionNames[item];
    // The action's object name is looked up among the built-in and then the plugin names. A name
    // not found is traced with -1 and runs nothing.
    const int k = g_commandNames.indexOf(name);
    if (k < 0) {
        const QByteArray local = name.toLocal8Bit();
        DebugTrace("src/sirelmain", "SirelMain::OnMenu", __LINE__, "Action:%d -%s-\n", -1, local.constData());
        return;
    }
    // Below commandBase the command is built in; above it, the plugin gets its own index. With
    // commandBase 120, k = 123 goes to Pg_OnMenu as 3. A nonzero result clears the held keys.
    const int done = k < commandBase ? RunCommand(k) : Pg_OnMenu(this, k - commandBase);
    if (done) g_pressedKeys.clear();
    // Every command that is found asks for a redraw, whatever it returned.
    g_needRedraw = true;
}

void SirelMain::LoadShortcuts()
{
    // Also a key profile loaded from the menu: the file may be another by now.
    SettingsStoreGuard();
    ProgramSettings settings;
    // Without a shortcuts group, the current keys stay.
    if (!settings.childGroups().contains(QStringLiteral("shortcuts"))) return;
    settings.beginGroup(QStringLiteral("shortcuts"));
    for (QAction* action : shortcutActions) {
        // Keys are stored under each action's text, not its object name. An action with no stored
        // value gets an empty sequence and loses its key.
        const QVariant value = settings.value(action->text());
        action->setShortcut(value.value<QKeySequence>());
    }
    settings.endGroup();
}

void SirelMain::CreateGLView()
{
    // The default format is changed first, so the widget below and later GL widgets get alpha,
    // stencil, double buffering and a swap interval of 1.
    QGLFormat format = QGLFormat::defaultFormat();
    format.setOption(QGL::AlphaChannel | QGL::StencilBuffer | QGL::DoubleBuffer);
    format.setSwapInterval(1);
    QGLFormat::setDefaultFormat(format);

    view = new GraphicsView(this);
    auto* glWidget = new QGLWidget(format, this);
    // An older OpenGL only triggers a message; building goes on.
    if (int(QGLFormat::openGLVersionFlags()) < int(QGLFormat::OpenGL_Version_4_0))
        ModalScript::Message(nullptr, QCoreApplication::translate("", "Sorry, Opengl version 4.0 not supported on this "
                                                                      "machine. Try updating graphic card drivers. "
                                                                      "Program could crash"));
    view->setViewport(glWidget);
    // The context is made current before the scene and the particles are set up, so their setup
    // runs with this context current.
    glWidget->makeCurrent();
    scene = new GLDrawer(glWidget, view, this);
    view->m_scene = scene;
    view->setScene(scene);
    glWidget->makeCurrent();
    ParticlesInit();
    // The view goes into the form's vertical layout.
    ui.verticalLayout->addWidget(view);
    view->hide();  // the start page shows until a set opens
    scene->InitGL();
}

void MainRefillTagCombos(SirelMain* window)
{
    // With no window, or no tag property chosen, the combos keep what they have.
    if (!window || g_tagProperty.isEmpty()) return;
    // Known and user-added values are merged, deduplicated and sorted. Known {b, a} and added {a,
    // c} give a, b, c, and a slot text c then selects index 2.
    QStringList values = g_tagKnownValues.value(g_tagProperty) + g_tagAddedValues.value(g_tagProperty);
    values.removeDuplicates();
    std::sort(values.begin(), values.end());
    const QStringList slotTexts = g_tagSlots[g_tagProperty];
    // The window's own selections are not user choices.
    const bool refresh = window->comboRefresh;
    // The old value is saved and restored, so a refill inside another refresh leaves comboRefresh
    // as it was.
    window->comboRefresh = true;
    for (int i = 0; i < 10; ++i) {
        TagComboBox* combo = window->tagCombos[i];
        // Each of the ten combos gets the same list and fits its popup width to it.
        combo->clear();
        combo->clearEditText();
        combo->addItems(values);
        ComboFitPopupWidth(combo);
        const QString text = i < slotTexts.size() ? slotTexts[i] : QString();
        // A slot text that is empty, or missing from the list, selects nothing (-1).
        combo->setCurrentIndex(text.isEmpty() ? -1 : values.indexOf(text));
    }
    window->comboRefresh = refresh;
}

QAction* MainFindAction(const QString& objectName)
{
    // findChild searches every descendant by object name, hidden actions included, unlike
    // MainActionByName, which looks only at shortcutActions.
    return g_mainWindow ? g_mainWindow->findChild<QAction*>(objectName) : nullptr;
}
