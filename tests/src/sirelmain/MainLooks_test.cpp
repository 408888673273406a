// The main window's recent files, looks, icon themes, full-screen switch and
// help window.
#include <iostream>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

#include <gtest/gtest.h>

#include "GraphWidget/GraphWidget.h"
#include "GraphWidget/PlotOptionWidget.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgMenu.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/ModalScript.h"
#include "src/Cluster/ClusterFixture.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"

// Resource bundles are registered by name outside any namespace.
static void RegisterDarkStyle() { Q_INIT_RESOURCE(qdarkstyle); }
// Unregistering the dark-style bundle lets the last part of the icon-theme test see its style
// sheet file as missing.
static void UnregisterDarkStyle() { Q_CLEANUP_RESOURCE(qdarkstyle); }
// Registers the pictures so that the ":/SirelMain/0Data/" paths in the icon table can be loaded.
static void RegisterPictures() { Q_INIT_RESOURCE(SirelMain); }

using MainLooks = windowtest::Test;

namespace {

// The settings key under which the recent-file list is kept; the tests read and write it directly
// to see what is stored.
const char kRecent[] = "recentFileList";

// Returns the whole stored list, which can hold more paths than the five menu entries show.
QStringList Stored() { return QSettings().value(kRecent).toStringList(); }

// The shown entries' texts; hidden entries are left out.
QStringList EntryTexts(SirelMain* window)
{
    // Only visible entries are collected, so a hidden entry slot leaves no gap or blank text in
    // the result.
    QStringList out;
    for (QAction* entry : window->recentFileActions)
        if (entry->isVisible()) out << entry->text();
    return out;
}

// Empty files f1.sdf ... fn.sdf in the folder.
QStringList MakeFiles(const QTemporaryDir& dir, int n)
{
    // The files are created for real because the recent-file menu hides entries whose files are
    // not there.
    QStringList paths;
    for (int i = 1; i <= n; ++i) {
        paths << dir.filePath(QString("f%1.sdf").arg(i));
        QFile file(paths.last());
        // EXPECT rather than ASSERT, because googletest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    return paths;
}

// The picture the icon shows in a state, at the file's own size.
QImage IconImage(const QIcon& icon, const QString& file, QIcon::State state)
{
    // The pixmap is asked for at the picture file's own size, so no scaling takes place and pixels
    // can be compared one to one.
    const QSize size = QImage(file).size();
    // Both sides are brought to the same pixel format so that QImage equality compares the pixels
    // and is not tripped by a format difference.
    return icon.pixmap(size, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage FileImage(const QString& file) { return QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// Fills all four RGBA components, so a check of component 0 stands for the whole colour.
void SetColor(float c[4], float v)
{
    for (int i = 0; i < 4; ++i) c[i] = v;
}

}  // namespace

// ---------------------------------------------------------------- recent files

TEST_F(MainLooks, RecentFilesKeepFiveNewestFirst)
{
    QTemporaryDir dir;
    const QStringList f = MakeFiles(dir, 6);
    // Builds five entries and one separator just ahead of Preferences: if Preferences sits at
    // index 10, the entries fill indexes 4 to 8 and the separator index 9.
    window->BuildRecentFileMenu();
    // The entries and their separator stand just before "Preferences".
    const QList<QAction*> file = window->Form().menu("menuFile")->actions();
    const int preferences = file.indexOf(window->Form().action("actionPreferences"));
    EXPECT_EQ(file.mid(preferences - 6, 5).toVector().toStdVector(),
              std::vector<QAction*>(window->recentFileActions, window->recentFileActions + 5));
    EXPECT_EQ(file[preferences - 1], window->recentSeparator);

    // Added oldest to newest; six files give the five newest, f6 down to f2, and f1 drops out of
    // the stored list.
    for (const QString& path : f) window->AddRecentFile(path);
    EXPECT_EQ(Stored(), (QStringList{f[5], f[4], f[3], f[2], f[1]}));
    // Each text is the entry's number as a mnemonic followed by the bare file name, while the full
    // path goes into the entry's data.
    EXPECT_EQ(EntryTexts(window.data()), (QStringList{"&1 f6.sdf", "&2 f5.sdf", "&3 f4.sdf", "&4 f3.sdf", "&5 f2.sdf"}));
    EXPECT_EQ(window->recentFileActions[0]->data().toString(), f[5]);
    EXPECT_EQ(window->recentFileActions[0]->toolTip(), "f6.sdf");
    EXPECT_TRUE(window->recentSeparator->isVisible());
    // Adding a file also makes it the window's file path.
    EXPECT_EQ(window->QWidget::windowFilePath(), f[5]);

    // The third again goes to the top, once.
    window->AddRecentFile(f[3]);
    // f4 moves to the front without being listed twice, and the list stays at five.
    EXPECT_EQ(Stored(), (QStringList{f[3], f[5], f[4], f[2], f[1]}));
    EXPECT_EQ(EntryTexts(window.data()).first(), "&1 f4.sdf");

    // A variant in case goes first; the listed form stays and nothing is cut.
    const QString variant = dir.filePath("F5.sdf");
    window->AddRecentFile(variant);
    EXPECT_EQ(Stored(), (QStringList{variant, f[3], f[5], f[4], f[2], f[1]}));
    // Only five entry slots exist, so of the six stored paths f2 is not shown; F5.sdf shows
    // although no such file was made, because the first entry is shown even when its file is gone.
    EXPECT_EQ(EntryTexts(window.data()), (QStringList{"&1 F5.sdf", "&2 f4.sdf", "&3 f6.sdf", "&4 f5.sdf", "&5 f3.sdf"}));

    // An empty path changes nothing.
    const QStringList before = Stored();
    // An empty path leaves the stored list and both file paths, Qt's and the window's own member,
    // as they were.
    window->AddRecentFile(QString());
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(window->QWidget::windowFilePath(), variant);
    EXPECT_EQ(window->windowFilePath, variant);
}

TEST_F(MainLooks, RecentEntriesShowTheFilesThatAreThere)
{
    // With no stored list every entry and the separator stay hidden.
    window->BuildRecentFileMenu();
    for (QAction* entry : window->recentFileActions) EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(window->recentSeparator->isVisible());

    QTemporaryDir dir;
    const QStringList f = MakeFiles(dir, 2);
    const QStringList stored{dir.filePath("gone1.sdf"), f[0], dir.filePath("gone2.sdf"), f[1]};
    QSettings().setValue(kRecent, stored);
    // Reads the stored list back into the entries without adding anything.
    window->UpdateRecentFileActions();
    // The first entry shows even when its file is gone.
    EXPECT_EQ(EntryTexts(window.data()), (QStringList{"&1 gone1.sdf", "&2 f1.sdf", "&3 f2.sdf"}));
    EXPECT_TRUE(window->recentSeparator->isVisible());
    // Missing files are skipped in the menu but stay in the stored list.
    EXPECT_EQ(Stored(), stored);
}

TEST_F(MainLooks, ARecentFileOpensAfterTheSaveQuestion)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("two.sdf");
    // Two records from a test data file, so a successful open leaves exactly two objects.
    ASSERT_TRUE(WriteSdFile(data, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")).mid(0, 2)));
    // This file is the only stored path, so entry 0 opens it.
    QSettings().setValue(kRecent, QStringList{data});
    window->BuildRecentFileMenu();
    // Three objects with logging and an undo stack, so that setting an attribute through
    // ObjectSetAttrib marks the set as modified.
    LogKeywordsInit();
    g_opt.noLog = false;
    g_objAttribs.assign(3, {});
    ObjectTableAlloc(3);
    g_objCount = 3;
    UndoStackActivate("Cluster");
    ObjectSetAttrib(0, "A", "x", true, true);
    // The save question is only asked for a modified set, which this makes sure of.
    ASSERT_TRUE(g_setModified);

    ModalScript::ClearShown();
    // The next modal box is answered with Cancel, so the recent entry must not open the file.
    ModalScript::QueueCancel();
    window->recentFileActions[0]->trigger();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Before closing");  // "Save modifications?"
    EXPECT_EQ(g_objCount, 3);  // the set stays open

    ModalScript::ClearShown();
    ModalScript::Answer discard;
    // Answers the next box by clicking its Discard button, so the changes are dropped and the open
    // goes ahead.
    discard.fill = [](QDialog* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Discard)->click(); };
    ModalScript::Queue(discard);
    CapturedStdout([&] { window->recentFileActions[0]->trigger(); });
    // Two objects: the records written to the file replaced the three-object set.
    EXPECT_EQ(g_objCount, 2);
    EXPECT_EQ(g_dataFile, data);
}

// ---------------------------------------------------------------- looks and themes

TEST_F(MainLooks, EachLookKeepsItsOwnColoursAndPicture)
{
    // Made the current port, so the test can see SetColorMode pass fill and background settings on
    // to it as well.
    PortClass view(1, 0, 0, 100, 100, nullptr);
    g_port = &view;
    auto* plot = new GraphWidget(window.data());
    plot->setObjectName("plot");
    // Registered among the plot windows so that switching the look recolours it.
    window->plotWindows << plot;
    // Colour-look slots hold 0.1, 0.2 and picture 7 and the black-and-white slots hold 0.7, 0.8
    // and picture 9, so each switch shows which set was loaded.
    g_colorMode = true;
    SetColor(g_dOptions.foreColor, 0.1f);
    SetColor(g_dOptions.backColor, 0.2f);
    g_backgroundTexture = 7;
    SetColor(g_dOptions.foreColorBW, 0.7f);
    SetColor(g_dOptions.backColorBW, 0.8f);
    g_backgroundTextureBW = 9;

    // Switching to black and white copies that look's slots into the live colours and picture and
    // turns on the filling of super groups, in the options and in the port.
    window->SetColorMode(false);
    EXPECT_FALSE(g_colorMode);
    EXPECT_EQ(g_dOptions.foreColor[0], 0.7f);
    EXPECT_EQ(g_dOptions.backColor[0], 0.8f);
    EXPECT_EQ(g_backgroundTexture, 9);
    EXPECT_TRUE(g_dOptions.fillSuperGroups);
    EXPECT_TRUE(view.dOptions.fillSuperGroups);
    EXPECT_EQ(view.backgroundColor[0], 0.8f);
    // Open plot windows: black on white.
    EXPECT_EQ(plot->foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(plot->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(plot->foregroundButton->color(), QColor(Qt::black));
    EXPECT_EQ(plot->backgroundButton->color(), QColor(Qt::white));

    // Back in colour, the colour slots come back live, super-group filling goes off, and the plot
    // turns white on black.
    window->SetColorMode(true);
    EXPECT_TRUE(g_colorMode);
    EXPECT_EQ(g_dOptions.foreColor[0], 0.1f);
    EXPECT_EQ(g_dOptions.backColor[0], 0.2f);
    EXPECT_EQ(g_backgroundTexture, 7);
    EXPECT_FALSE(g_dOptions.fillSuperGroups);
    EXPECT_EQ(plot->foregroundColor(), QColor(Qt::white));
    EXPECT_EQ(plot->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(plot->foregroundButton->color(), QColor(Qt::white));
    EXPECT_EQ(plot->backgroundButton->color(), QColor(Qt::black));
    // The black-and-white look kept what was live in it.
    EXPECT_EQ(g_dOptions.foreColorBW[0], 0.7f);

    // The same look again reloads the live colours from its slots; a look
    // without a picture shows none.
    SetColor(g_dOptions.foreColor, 0.5f);
    // With the colour look's stored picture set to 0, reloading that look leaves -1 as the live
    // picture.
    g_backgroundTextureColor = 0;
    // Calling with the look already active: the live 0.5 is not saved into the colour slots first,
    // so the slot's 0.1 comes back.
    window->SetColorMode(true);
    EXPECT_EQ(g_dOptions.foreColor[0], 0.1f);
    EXPECT_EQ(g_backgroundTexture, -1);
}

TEST_F(MainLooks, IconThemesSwitchTheStyleSheetAndEveryPicture)
{
    RegisterPictures();
    RegisterDarkStyle();
    // Action, colour picture and its "on" picture, dark picture and its "on"
    // picture (empty: none; no dark picture: the dark set keeps the icon);
    // every picture under ":/SirelMain/0Data/".
    const struct {
        const char* action;
        const char* colour;
        const char* colourOn;
        const char* dark;
        const char* darkOn;
    } rows[] = {
        {"actionOpen", "Ico_open.xpm", "", "", ""},
        {"actionSave", "Ico_save.xpm", "", "", ""},
        {"actionSave_Selected", "save_select.png", "", "", ""},
        {"actionZoom_In_Out", "bigs/view_fullscreen3.png", "", "bigsBW/zoomoutBW.png", ""},
        {"actionSelect", "bigs/selection.png", "", "bigsBW/Select.png", ""},
        {"actionAppend_to_Selection", "bigs/selection_add.png", "", "bigsBW/SelectAppendBW.png", ""},
        {"actionClear_Selection", "bigs/selection_clear.png", "", "bigsBW/SelectClearBW.png", ""},
        {"actionSearch_All_Clusters", "earth.png", "", "bigsBW/globalsearchBW.png", "bigsBW/globalsearchBW_on.png"},
        {"actionGroup_Selected_objects", "bigs/Ico_GroupSelected2.png", "", "bigsBW/GroupSelectedBW.png", ""},
        {"actionDisplay_Molecule_Properties", "bigs/info.png", "", "bigsBW/informationBW.png",
         "bigsBW/informationBW_on.png"},
        {"actionDisplay_colored_properties", "bigs/prop_colorize.png", "", "bigsBW/colorBW.png",
         "bigsBW/colorBW_on.png"},
        {"actionNew_Cluster", "bigs/Ico_Newcluster.png", "", "bigsBW/Newcluster.png", ""},
        {"actionNew_SuperCluster", "bigs/Ico_Newsupercluster.png", "", "bigsBW/NewSCluster.png", ""},
        {"actionReorganize_Clusters", "bigs/reorganize.png", "", "bigsBW/reorderBW.png", ""},
        {"actionSpreadSheet", "bigs/spreadsheets.png", "", "bigsBW/spreadsheetsBW.png", "bigsBW/spreadsheetsBW_on.png"},
        {"actionPad", "bigs/pad-buttons.png", "", "bigsBW/padBW.png", ""},
        {"actionMiniMap", "bigs/compass.png", "", "bigsBW/minimapBW.png", "bigsBW/minimapBW_on.png"},
        {"actionRestore_Layout", "Ico_LayoutRev.xpm", "", "Ico_LayoutRev.xpm", ""},
        {"actionFast_Mode", "bigs/spot.png", "", "bigsBW/focusBW.png", "bigsBW/focusBW_on.png"},
        {"actionGrid_lines", "Ico_Grid.xpm", "", "", ""},
        {"actionFilter_on_properties", "bigs/Filter2.png", "", "bigsBW/filterBW.png", "bigsBW/filterBW_on.png"},
        {"actionProperty_Selector", "bigs/Ico_PropSelect2.png", "", "bigsBW/propertyselectorBW.png", ""},
        {"actionCluster_Plot", "bigs/plot.png", "", "bigsBW/scatterplotBW.png", "bigsBW/scatterplotBW_on.png"},
        {"actionToggle_colored_properties", "bigs/prop_colorize_no.png", "bigs/prop_colorize_no_on.png",
         "bigsBW/colorhideBW.png", "bigsBW/colorhideBW_on.png"},
        {"actionToggle_Filter_on_properties", "bigs/Filter2_no.png", "bigs/Filter2_no_on.png",
         "bigsBW/filterhideBW.png", "bigsBW/filterhideBW_on.png"},
        {"actionGraph", "bigs/graph.png", "", "bigsBW/graphBW.png", "bigsBW/graphBW_on.png"},
        {"actionHide_Graphs", "bigs/graph_no.png", "", "bigsBW/graphhideBW.png", "bigsBW/graphhideBW_on.png"},
        {"actionMain_Clusters", "bigs/House.png", "", "bigsBW/homeBW.png", ""},
        {"action3D", "bigs/3dicon.png", "", "bigsBW/3dBW.png", ""},
        {"actionTree_view", "bigs/tree.png", "", "bigsBW/treeviewBW.png", "bigsBW/treeviewBW_on.png"},
        {"actionInfos", "bigs/info.png", "", "bigsBW/informationBW.png", "bigsBW/informationBW_on.png"},
        {"actionObject_view_time", "bigs/clock.png", "", "bigsBW/clockBW.png", "bigsBW/clockBW_on.png"},
        {"actionZoom_in", "bigs/view_Zoom.png", "", "bigsBW/zoominBW.png", ""},
        {"actionContext_help", "help.png", "", "", ""},
        {"actionGroup_Slider", "bigs/slider.png", "", "bigsBW/sliderBW.png", "bigsBW/sliderBW_on.png"},
        {"actionFlip_horizontal", "Editing-Flip-Vertical-icon.png", "", "bigsBW/flipVBW.png", ""},
        {"actionFlip_vertical", "Editing-Flip-Horizontal-icon.png", "", "bigsBW/flipHBW.png", ""},
        {"actionFull_screen_mode", "bigsBW/window_undock_2x_pressed.png", "", "bigsBW/window_undock.png", ""},
        {"actiongraph", "bigs/lineplot_col.png", "", "bigsBW/line-chart-iconBW.png", ""},
    };
    // Every picture path in the table is relative to this resource folder.
    const QString folder = ":/SirelMain/0Data/";
    QString sheet;
    {
        // The dark style sheet as read from the resource is what qApp must carry in the dark
        // theme; the colour theme clears it.
        QFile file(":/qdarkstyle/style.qss");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        sheet = QTextStream(&file).readAll();
    }

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "colour");
        // Switching the theme also sets g_opt.blackAndWhite to match.
        window->SetIconTheme(dark);
        EXPECT_EQ(g_opt.blackAndWhite, dark);
        EXPECT_EQ(qApp->styleSheet(), dark ? sheet : QString());
        // The plug-in's commands follow the theme too.
        ASSERT_NE(PgAction(PgWire), nullptr);
        // The plug-in's wire-drawing command takes its pictures from its own resource folder, not
        // from the main one.
        const QString wire = QString(":/Pg_Mol/0Data/") + (dark ? "bigsBW/linesBW.png" : "Ico_Lines.xpm");
        EXPECT_EQ(IconImage(PgAction(PgWire)->icon(), wire, QIcon::Off), FileImage(wire));
        for (const auto& row : rows) {
            SCOPED_TRACE(row.action);
            QAction* action = window->Form().action(row.action);
            ASSERT_NE(action, nullptr);
            const QIcon icon = action->icon();
            // In the dark set a row with no dark picture keeps its colour one; for example
            // actionOpen still shows Ico_open.xpm.
            const QString off = folder + (dark && *row.dark ? row.dark : row.colour);
            // The "on" picture is only checked when the row names one for the current theme.
            const char* on = dark ? row.darkOn : row.colourOn;
            EXPECT_EQ(IconImage(icon, off, QIcon::Off), FileImage(off));
            if (*on) {
                EXPECT_EQ(IconImage(icon, folder + on, QIcon::On), FileImage(folder + on));
            }
        }
        // The corner buttons: the double-size pictures, pressed in the colour set.
        const QString min = folder + (dark ? "bigsBW/window_minimize_2x.png" : "bigsBW/window_minimize_2x_pressed.png");
        const QString close = folder + (dark ? "bigsBW/window_close_2x.png" : "bigsBW/window_close_2x_pressed.png");
        EXPECT_EQ(IconImage(window->cornerMin->icon(), min, QIcon::Off), FileImage(min));
        EXPECT_EQ(IconImage(window->cornerClose->icon(), close, QIcon::Off), FileImage(close));
    }

    // Without the style sheet the message comes once per call, the style
    // stays and the pictures still change.
    UnregisterDarkStyle();
    // A style sheet of its own, to show that a failed switch leaves the current style untouched.
    qApp->setStyleSheet("QWidget { color: red; }");
    // Two calls, to show the message is printed on each call rather than once in all.
    const QString out = CapturedStdout([&] {
        window->SetIconTheme(true);
        window->SetIconTheme(true);
    });
    // Registered again so that tests run later still find the dark style sheet.
    RegisterDarkStyle();
    EXPECT_EQ(out, "Unable to set stylesheet, file not found\nUnable to set stylesheet, file not found\n");
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color: red; }");
    const QString select = folder + "bigsBW/Select.png";
    EXPECT_EQ(IconImage(window->Form().action("actionSelect")->icon(), select, QIcon::Off), FileImage(select));
    // Cleared so that the red style does not carry over into later tests.
    qApp->setStyleSheet(QString());
}

TEST_F(MainLooks, FullScreenSwitchSetsTheMarkWithoutItsCommand)
{
    QAction* full = Action("actionFull_screen_mode");
    QSignalSpy toggled(full, &QAction::toggled);
    QSignalSpy triggered(full, &QAction::triggered);
    full->setChecked(true);
    // setChecked above emitted toggled, so the spy is emptied before the calls under test.
    toggled.clear();
    window->setMaximized(false);
    EXPECT_FALSE(full->isChecked());
    EXPECT_EQ(g_opt.fullScreen, 0);
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    // setMaximized sets the mark, g_opt.fullScreen and the window state directly; neither toggled
    // nor triggered is emitted, so the full-screen command itself never runs.
    window->setMaximized(true);
    EXPECT_TRUE(full->isChecked());
    EXPECT_EQ(g_opt.fullScreen, 1);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(triggered.count(), 0);
}

// ---------------------------------------------------------------- help

namespace {

// The titles of all the dialog's tabs, in tab order.
QStringList TabTexts(const HelpDialog* dialog)
{
    QStringList out;
    for (int i = 0; i < dialog->tabWidget->count(); ++i) out << dialog->tabWidget->tabText(i);
    return out;
}

}  // namespace

TEST_F(MainLooks, HelpShowsTheTutorialLinkAndTheLog)
{
    // The colour look gives the plain link text; the dark look below adds link styling.
    g_opt.blackAndWhite = false;
    // Each call adds a HelpDialog as a child of the main window; the test finds it among the
    // window's children.
    window->ShowHelp();
    const QList<HelpDialog*> dialogs = window->findChildren<HelpDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    HelpDialog* help = dialogs[0];
    EXPECT_EQ(TabTexts(help), (QStringList{"Web Tutorials", "Log"}));
    EXPECT_EQ(help->tabWidget->currentIndex(), 0);
    EXPECT_EQ(help->logIndex, 1);
    // The log tab holds the main window's one log view, not a copy of it.
    EXPECT_EQ(help->tabWidget->widget(help->logIndex), window->LogView());
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    auto* label = qobject_cast<QLabel*>(help->tabWidget->widget(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Please visit the video tutorial web page at: <br><a  href='" + ProjectWebPage() + "' >" +
                                 ProjectWebPage() + "</a>");
    EXPECT_EQ(label->font().family(), "Arial");
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->alignment() == Qt::AlignCenter);
    EXPECT_TRUE(label->openExternalLinks());
    EXPECT_TRUE(label->textInteractionFlags() == Qt::LinksAccessibleByMouse);

    // A second one takes the log; the first keeps its tutorial page.
    g_opt.blackAndWhite = true;
    window->ShowHelp();
    HelpDialog* second = nullptr;
    for (HelpDialog* d : window->findChildren<HelpDialog*>())
        if (d != help) second = d;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TabTexts(help), QStringList{"Web Tutorials"});
    EXPECT_EQ(TabTexts(second), (QStringList{"Web Tutorials", "Log"}));
    EXPECT_EQ(second->tabWidget->widget(second->logIndex), window->LogView());
    const QString darkText = qobject_cast<QLabel*>(second->tabWidget->widget(0))->text();
    EXPECT_TRUE(darkText.contains("text-decoration: underline; color:#a0a0a0;")) << darkText.toStdString();
    // The web page appears twice, once as the link target and once as its text.
    EXPECT_EQ(darkText.count(ProjectWebPage()), 2);
}

TEST_F(MainLooks, TheLogLivesOnInTheNewestHelpWindow)
{
    window->ShowHelp();
    QPointer<HelpDialog> first = window->findChild<HelpDialog*>();
    ASSERT_TRUE(first);
    // The Close button only hides the dialog; the QPointer shows it still exists while a second
    // one is opened.
    first->buttonBox->button(QDialogButtonBox::Close)->click();
    EXPECT_FALSE(first->isVisible());
    window->ShowHelp();
    HelpDialog* second = nullptr;
    for (HelpDialog* d : window->findChildren<HelpDialog*>())
        if (d != first) second = d;
    ASSERT_NE(second, nullptr);
    // Text sent to std::cout shows up in the log view, so standard output is routed into the log
    // held by the newest help window.
    std::cout << "after the first help window closed\n";
    std::cout.flush();
    auto* log = qobject_cast<QTextEdit*>(second->tabWidget->widget(second->logIndex));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->toPlainText().contains("after the first help window closed"));

    // Closing the main window frees the log once and gives the streams back.
    std::streambuf* const out = std::cout.rdbuf();
    // Counts deletions of the log, which must happen exactly once when the window is destroyed.
    QSignalSpy destroyed(log, &QObject::destroyed);
    window.reset();
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_NE(std::cout.rdbuf(), out);
    std::cout << "";  // reaches no freed view
    std::cerr << "";
}
