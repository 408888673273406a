// The one main window.  It grows with the application shell; for now it holds
// what the user-interface helpers reach: the five status fields, the log view
// fed by the standard streams, the progress dialog, and the status-bar
// indicators of the two worker threads.
#pragma once

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextEdit>

#include <vector>

#include "sirelmain/MainForm.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/myQProgressBar.h"

class GLDrawer;
class GraphWidget;
class QKeyEvent;
class QResizeEvent;
class GraphicsView;
class QCheckBox;
class QCloseEvent;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSignalMapper;
class QToolBar;
class QToolButton;
class QShowEvent;
class QUndoView;
class StdRedirector;
class TagComboBox;
class lazyComboBox;
class myQDockWidget;
class noflickerComboBox;

class SirelMain : public QMainWindow {
    Q_OBJECT
public:
    explicit SirelMain(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SirelMain() override;

    // Status field 0..4; null for any other index.
    QLabel* StatusLabel(int index) const;
    // The log view; it has no parent until a help dialog takes it as a tab.
    QTextEdit* LogView() const { return m_logView; }
    // Worker indicator widgets (null while the worker does not report).
    QLabel* ThreadLabel(int pair) const { return pair == 2 ? m_threadLabel2 : m_threadLabel; }
    myQProgressBar* ThreadBar(int pair) const { return pair == 2 ? m_threadBar2 : m_threadBar; }

    // The progress dialog of MainProgressCreate (no parent window).
    QProgressDialog* m_progress = nullptr;

    // ---- window construction and command routing
    // Fills g_commandNames with the built-in command names in number order.
    static void InitCommandNames();
    // The OpenGL view and the scene; the view waits hidden in the form's
    // "verticalLayout" until a set opens.
    void CreateGLView();
    // Applies the stored shortcuts to shortcutActions (none stored: no change).
    void LoadShortcuts();
    // Runs built-in command k (0 .. commandBase - 1); 0 when it found
    // nothing to work on, and the held keys then stay.
    int RunCommand(int k);
    Ui_SirelMainClass& Form() { return ui; }

    // ---- built-in commands (MainCommands.cpp, MainCommandsGroups.cpp)
    // The save question of Quit, Close and the recent files: 0 go on, -1 stop
    // (a save that failed stops too).
    int AskSaveBeforeClose();
    // Closing now would lose edits only memory holds: no journal has them
    // and no "-out" file is written at close.
    static bool CloseLosesEdits();
    void RenameObjectCommand();
    void CopyShownProperty();
    void ListSearchDialog();
    void GroupBySubstringCommand();
    void SubGroupBySubstringCommand();
    // Built by other parts of the window.
    void SaveShortcuts();
    // ---- end of built-in commands

    int argc = 0;
    char** argv = nullptr;
    noflickerComboBox* comboBoxClusterBy = nullptr;  // "Organize by:"
    QToolBar* dropdownsToolBar = nullptr;
    QToolBar* searchToolBar = nullptr;  // not in the window until "Search" shows it
    QToolBar* pluginToolBar = nullptr;
    QToolBar* organizeToolBar = nullptr;
    QToolBar* tagToolBar = nullptr;
    QList<QToolBar*> toolBars;  // handed to the plug-in
    noflickerComboBox* comboBoxTagProp = nullptr;
    noflickerComboBox* comboBoxProp = nullptr;
    noflickerComboBox* comboBoxSort = nullptr;
    noflickerComboBox* comboBoxDest = nullptr;
    lazyComboBox* comboBoxDest2 = nullptr;
    noflickerComboBox* comboBoxSelect = nullptr;
    lazyComboBox* comboBoxFocus = nullptr;
    noflickerComboBox* comboBoxSearchProp = nullptr;
    TagComboBox* tagCombos[10] = {};
    QPushButton* buttonPrev = nullptr;
    QPushButton* buttonNext = nullptr;
    QPushButton* buttonDone = nullptr;
    QPushButton* buttonSearch = nullptr;
    QLineEdit* searchEdit = nullptr;
    QLineEdit* binsEdit = nullptr;
    QCheckBox* checkSelect = nullptr;
    QCheckBox* checkRegEx = nullptr;
    QCheckBox* checkAppend = nullptr;
    QToolButton* sortDirButton = nullptr;
    QStringList menuActionNames;      // object names in menu-walk order
    QList<QAction*> menuActions;      // the walked actions
    QList<QAction*> shortcutActions;  // the visible ones among them
    QUndoView* undoView = nullptr;
    myQDockWidget* dock = nullptr;    // "Dock1"
    QWidget* sheetFrame = nullptr;    // the spreadsheet while it is open
    int commandBase = 0;              // the plug-in's command numbers start here
    QAction* recentFileActions[5] = {};
    QAction* recentSeparator = nullptr;
    GraphicsView* view = nullptr;
    GLDrawer* scene = nullptr;
    QList<GraphWidget*> plotWindows;  // open plot windows
    QSignalMapper* commandMapper = nullptr;
    GroupNameMap destClusterMap;   // the destination list: "Send To:", "Select:"
    GroupNameMap focusClusterMap;  // the current groups: "Or:", "View:"
    QStringList destClusterNames;  // the names and ids destClusterMap was made from
    std::vector<int> destClusterIds;
    QString searchText;
    QString searchProperty;
    bool comboRefresh = false;  // set while the window itself selects a combo entry
    QString windowFilePath;     // the path last given to AddRecentFile
    bool dragAllowed = true;
    QAction* cornerMin = nullptr;
    QAction* cornerClose = nullptr;

signals:
    // Another thread logs by emitting this; the text reaches the log view on
    // the GUI thread.
    void QueueMessage(const QString& text);
    void toNormal();
    void netMolprotupdate();

public slots:
    bool TextInputDialog(QString& out, QString title, QString label, QString defaultText);
    void ProgressBarCreate(int maximum, QString label);
    bool ProgressBarUpdate(int value, QString label);
    void ProgressBarDelete();
    // Worker reports: pair 1 is the flip-flop worker, pair 2 the fingerprint
    // worker.  A press on the bar calls the worker's aborted() slot.
    void onThreadStart(const QString& text, QObject* worker, int count);
    bool onThreadStep(int n);
    void onThreadStop();
    void onThreadStart2(const QString& text, QObject* worker, int count);
    bool onThreadStep2(int n);
    void onThreadStop2();
    void onThreadInfoBox(const QString& text, int seconds);
    void QueueMessageSlot(const QString& text);

    // ---- routing of the menu actions: item is a position in menuActionNames
    void OnMenu(int item);

    // ---- window services, state helpers and input (MainServices.cpp,
    // MainStateHelpers.cpp, MainInput.cpp)
    // Removes the first entry equal to plot from the plot-window list.
    void On_plotgraph_Closed(QObject* plot);
    void OnCloseFilterDialog();
    void dockWidget_topLevelChanged(bool floating);
    void dockWidget_dockLocationChanged(Qt::DockWidgetArea area);
    // Modifier flags, the overview key (Tab) and the K listing.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public:
    // Reset Preferences: asks, then start-up values, full screen, the
    // built-in background and the controls.
    void ResetPrefs();
    // The live options into the window's check marks, toolbars and look.
    void ApplyPrefsToUi();
    // Opens or closes the spreadsheet in the dock as g_spreadSheetOn says.
    void ShowSpreadSheet();
    // Asks the two axes of a plot window and gives the values of every live,
    // shown object that has both; false when cancelled or none has.
    bool GraphAxesQuery(QWidget* parent, QString& x, QString& y, std::vector<int>& objects, std::vector<float>& xs,
                        std::vector<float>& ys);

protected:
    bool event(QEvent* event) override;
    // On the application: drags the window by its menu bar; Tab for the scene.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InstallInputFilters();

public slots:
    // ---- toolbar combos (MainCombos.cpp), search bar and tag toolbar
    // (MainSearchTags.cpp), full screen and help (MainLooks.cpp)
    void setMaximized(bool on);
    void TagResizeLinedit(const QString& text);
    void ComboBoxPropSetList(const QStringList& names, int count);
    void ComboBoxDestClusterSetList(const QStringList& names, const std::vector<int>& ids);
    void ComboBoxClusterFocusSetList(const QStringList& names, const std::vector<int>& ids);
    void onClusterBySelected(const QString& text);
    void onBin();
    void OnPropertySelected(const QString& text);
    void OnSortSelected(const QString& text);
    void OnDestClusterSelected(const QString& text);
    void OnSelectCluster(const QString& text);
    void OnClusterFocusSelected(const QString& text);
    void OnSearchText();
    void OnSearchPrev(bool checked);
    void OnSearchNext(bool checked);
    void OnSearchDone(bool checked);
    void OnsortDir(bool on);
    void OnSearchSelect(bool on);
    void OnSearchAppend(bool on);
    void OnSearchSelected(const QString& text);
    void SetBinText(double binWidth);
    // A new help window with the tutorial link and the log view.
    void ShowHelp();
    void onactionSubClusterSim_triggered();
    void OnTagPropSelected(const QString& text);
    void OnTagSelected(const QString& text);
    void OnTagTextChanged(const QString& text);
    void on_menuEdit_aboutToShow();
    // Opens the triggered recent-file entry's file as the new set.
    void openRecentFile();
    void on_actiongraph_triggered();
    // The shader's bodies come with its package (pending/Shell_pending.cpp).
    void ShaderOn();
    void ShaderOff();
    void DrawProp3Dshader();
    void setCurrSel(int selectionSet);
    void SetSortPropText(const QString& text);
    void SetSortDir(bool descending);
    void SetSearcPropText(const QString& text);

    // ---- start-up, command line and shut-down (Startup.cpp)
public:
    // The command line the first show opens (kept, not copied).
    void SetArguments(int argc, char** argv);
    // The icon set and style sheet: dark, or the colour set with no sheet.
    void SetIconTheme(bool dark);
    // The colour look (true) or the black-and-white look, each with its own
    // colours and background picture.
    void SetColorMode(bool colourLook);
    // The five recent-file entries and their separator in the File menu;
    // once, after the menu commands are mapped.
    void BuildRecentFileMenu();
    // Puts the path first in "recentFileList"; empty: nothing.
    void AddRecentFile(const QString& path);
    // The entries from "recentFileList": the first, then those whose file exists.
    void UpdateRecentFileActions();
public slots:
    // Applies the command-line options and opens the data files named there.
    void processInput(int argc, char** argv);
    // Save, Save as, Save Selected, Close; and the similarity commands.
    void disableSaveMenu();
    void enableSaveMenu();
    void disableSimMenu();
    void enableSimMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // ---- end of start-up

private:
    void BuildWindow();
    void DestroyWindowParts();
    void BuildToolBars();
    void BuildTagToolBar();
    void BuildRouting();
    void BuildCornerButtons();
    void ApplyToolBarOptions();
    // Command groups of RunCommand; -1 when k is not theirs.
    int RunFileEditCommand(int k);
    int RunNavigateCommand(int k);
    int RunObjectGroupCommand(int k);
    int RunDisplayCommand(int k);
    void ShowStartPage();
    bool m_newPropertyOpen = false;  // the New property prompt is open
    bool m_saveAsked = false;        // Quit asked the save question: the close does not again

    void ThreadStart(QPointer<QLabel>& label, QPointer<myQProgressBar>& bar, const QString& text, QObject* worker,
                     int count);
    bool ThreadStep(myQProgressBar* bar, int n);
    void ThreadStop(QPointer<QLabel>& label, QPointer<myQProgressBar>& bar);
    void RemoveRedirectors();

    QPointer<myQProgressBar> m_threadBar;
    QPointer<QLabel> m_threadLabel;
    QPointer<myQProgressBar> m_threadBar2;
    QPointer<QLabel> m_threadLabel2;
    QPointer<QTextEdit> m_logView;
    QLabel* m_status[5] = {};
    StdRedirector* m_errRedirector = nullptr;
    StdRedirector* m_outRedirector = nullptr;
    Ui_SirelMainClass ui;
};

// Refills the ten tag combos from the tag globals (nothing when
// g_tagProperty is empty).
void MainRefillTagCombos(SirelMain* window);
// The text typed into tag slot 0..9 becomes the slot's tag and, when new, a
// value of the tag property (journalled once); nothing when the tag property
// or the text is empty.
void MainTagTextCommit(int slot, const QString& text);

extern SirelMain* g_mainWindow;
