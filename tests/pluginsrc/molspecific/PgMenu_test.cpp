// The plug-in's commands in a real main window: their names after the
// built-in ones, the "Molecules" menu and its "Filters" submenu, the toolbar
// buttons, the icons of both sets, the dispatcher and the check marks that
// follow the options, with the perception switches refused while a
// fingerprint pass runs.  Also the open dialog's filter of data directories.
#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardItem>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScopedPointer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <GraphMol/SmilesParse/SmilesParse.h>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgMenu.h"
#include "molspecific/PgOptions.h"
#include "opengl/Picking.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "pluginsrc/molspecific/ClassifyFixture.h"
#include "sirelmain/CommandTable.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"

// Resource bundles are registered by name outside any namespace.
static void RegisterPgMol() { Q_INIT_RESOURCE(Pg_Mol); }

namespace {

// The order is the command index order: PgAction(i) must carry kNames[i], and the list follows the
// first 147 names in g_commandNames.
const QStringList kNames = {
        "actionFind_Fragment", "actionAlign_Fragment", "actionDisplay_mode_Wire", "actionDisplay_mode_Sticks",
        "actionDisplay_mode_Spheres", "actionDisplay_Hydrogens", "actionDisplay_Atom_Names",
        "actionMinimize_molecule", "actionSALI", "actionLigandEfficiency", "actionAlign_Clipboard", "actionSOM",
        "actionKmean", "actionKmeanProp", "action3D_to_2D", "actionView_Molecule_in_IsisDraw", "actionSmile",
        "actionChiral", "actionDescriptors", "actionArom", "actionMolport", "actionMcs", "actionMcshide",
        "actionMurcko", "actionFilterLipinski", "actionFilterGhose", "actionFilterVeber", "actionFilterREOS",
        "actionFilterRuleof3", "actionFilterDrugLike", "actionClearFilters"};

// A menu's entries: object names, "-" for a separator, "[title: ...]" for a submenu.
QStringList Entries(const QMenu* menu)
{
    // Submenus are walked recursively and flattened into one bracketed entry, e.g. "[Filters:
    // actionFilterLipinski ...]", so one list compare covers the nesting.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << "[" + a->menu()->title() + ": " + Entries(a->menu()).join(' ') + "]";
        else
            out << a->objectName();
    }
    return out;
}

QStringList Names(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions) out << a->objectName();
    return out;
}

QStringList Popups()
{
    QStringList out;
    // Only info popups count, each as "text/seconds"; "Found: 0/1" is the text "Found: 0" shown
    // for one second.
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::InfoPopup) out << QString("%1/%2").arg(s.text).arg(s.seconds);
    return out;
}

QImage Picture(QAction* action, QIcon::State state)
{
    // Both icon states are drawn at a fixed 32 x 32, so images of the same action can be compared
    // pixel for pixel.
    return action->icon().pixmap(QSize(32, 32), QIcon::Normal, state).toImage();
}

class PgCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the plug-in's resource bundle, which the icons and images under ":/Pg_Mol" are
        // loaded from.
        RegisterPgMol();
        settingstest::ClearStore();  // stored shortcuts would replace the keys
        window.reset(new SirelMain);
        // Cleared after the window is built, so the log holds only what the test itself shows.
        ModalScript::ClearShown();
    }
    void TearDown() override
    {
        window.reset();
        // Clearing after the reset also drops any settings the window writes while it closes.
        settingstest::ClearStore();
    }
    // Triggers the command as the user does, through its menu entry.
    void Trigger(int command)
    {
        // Cleared first, so a test can see that the command itself asked for a redraw.
        g_needRedraw = false;
        // Going through the QAction's trigger also toggles checkable actions, which a direct
        // dispatcher call does not show.
        PgAction(command)->trigger();
    }

    QScopedPointer<SirelMain> window;
};

}  // namespace

TEST_F(PgCommands, CommandsFollowTheBuiltInsInTheMoleculesMenuBeforeHelp)
{
    // The built-in commands fill the first 147 names; the plug-in's names start right after them.
    EXPECT_EQ(g_commandNames.mid(0, 147).size(), 147);
    EXPECT_EQ(g_commandNames.mid(147), kNames);
    for (int i = 0; i < PgCommandCount; ++i) {
        ASSERT_NE(PgAction(i), nullptr);
        EXPECT_EQ(PgAction(i)->objectName(), kNames[i]);
        // Every action is owned by the main window, not by the menu or the toolbars.
        EXPECT_EQ(PgAction(i)->parent(), window.data());
    }
    // One past the last index gives null rather than an action.
    EXPECT_EQ(PgAction(PgCommandCount), nullptr);
    EXPECT_EQ(PgAction(PgSticks)->text(), "Sticks display mode ");
    EXPECT_EQ(PgAction(PgSticks)->shortcut(), QKeySequence("G"));
    EXPECT_EQ(PgAction(PgFindFragment)->shortcut(), QKeySequence("Alt+F"));
    EXPECT_EQ(PgAction(PgAtomNames)->shortcut(), QKeySequence("N"));
    EXPECT_EQ(PgAction(PgEditObject)->shortcut(), QKeySequence("Ctrl+E"));
    EXPECT_EQ(PgAction(PgMcs)->shortcut(), QKeySequence("Ctrl+)"));
    EXPECT_EQ(PgAction(PgHideScaffold)->shortcut(), QKeySequence("Ctrl+="));
    EXPECT_TRUE(PgAction(PgMurcko)->toolTip().startsWith("Murcko grouping"));
    EXPECT_TRUE(PgAction(PgMcs)->toolTip().startsWith("MCSS by group"));
    EXPECT_TRUE(PgAction(PgHideScaffold)->toolTip().startsWith("Hide MCSS/Murcko"));

    // Checkable ones, the exclusive display modes, the start marks.
    QStringList checkable;
    for (int i = 0; i < PgCommandCount; ++i)
        if (PgAction(i)->isCheckable()) checkable << kNames[i];
    // Exactly these nine are checkable; all the other commands are one-shot.
    EXPECT_EQ(checkable, (QStringList{"actionDisplay_mode_Wire", "actionDisplay_mode_Sticks",
                                      "actionDisplay_mode_Spheres", "actionDisplay_Hydrogens",
                                      "actionDisplay_Atom_Names", "actionMinimize_molecule", "actionChiral",
                                      "actionArom", "actionMcshide"}));
    QActionGroup* modes = PgAction(PgWire)->actionGroup();
    ASSERT_NE(modes, nullptr);
    EXPECT_TRUE(modes->isExclusive());
    // The three display modes form one exclusive group in Wire, Sticks, Spheres order, so checking
    // one unchecks the others.
    EXPECT_EQ(modes->actions(), (QList<QAction*>{PgAction(PgWire), PgAction(PgSticks), PgAction(PgSpheres)}));
    EXPECT_TRUE(PgAction(PgWire)->isChecked());
    EXPECT_TRUE(PgAction(PgAtomNames)->isChecked());

    // The menu, before Help, with the filters' tooltips shown.
    QMenu* menu = PgMenu();
    ASSERT_NE(menu, nullptr);
    // The object name and the title differ; the menu is found by its action in the bar.
    EXPECT_EQ(menu->objectName(), "Test");
    EXPECT_EQ(menu->title(), "Molecules");
    const QList<QAction*> bar = window->Form().menuBar->actions();
    const int at = bar.indexOf(menu->menuAction());
    ASSERT_GE(at, 0);
    // The plug-in menu goes directly before the entry whose menu is named "menuHelp".
    EXPECT_EQ(bar.value(at + 1)->menu()->objectName(), "menuHelp");
    EXPECT_EQ(Entries(menu),
              (QStringList{"actionView_Molecule_in_IsisDraw", "actionChiral", "actionArom", "actionFind_Fragment",
                           "actionAlign_Fragment", "actionAlign_Clipboard", "actionMolport", "-", "actionDisplay_mode_Wire",
                           "actionDisplay_mode_Sticks", "actionDisplay_mode_Spheres", "-", "actionDisplay_Hydrogens",
                           "actionDisplay_Atom_Names", "actionMinimize_molecule", "-", "action3D_to_2D", "actionSmile", "actionDescriptors",
                           "actionSALI", "actionLigandEfficiency", "actionKmean", "actionKmeanProp", "actionSOM",
                           "actionMcs", "actionMcshide", "actionMurcko",
                           "[Filters: actionFilterLipinski actionFilterGhose actionFilterVeber actionFilterREOS "
                           "actionFilterRuleof3 actionFilterDrugLike actionClearFilters]"}));
    // The Filters submenu is the menu's last entry, as the Entries list shows.
    QMenu* filters = menu->actions().last()->menu();
    EXPECT_TRUE(filters->toolTipsVisible());
    EXPECT_EQ(PgAction(PgFilterVeber)->toolTip(), "Rotatable bonds <= 10\nTopological polar surface area <= 140");
    EXPECT_TRUE(PgAction(PgFilterDrugLike)->toolTip().startsWith("mass < 400\n ring count > 0\n"));
    // "Minimize molecule" is in the menu only.
    EXPECT_EQ(PgAction(PgMinimize)->associatedWidgets(), QList<QWidget*>{menu});

    // The toolbars.
    EXPECT_EQ(Names(window->pluginToolBar->actions()).mid(window->pluginToolBar->actions().size() - 5),
              (QStringList{"actionDisplay_Hydrogens", "actionDisplay_Atom_Names", "actionMurcko", "actionMcs",
                           "actionMcshide"}));
    const QList<QAction*> main = window->Form().mainToolBar->actions();
    // Three commands are added to the end of the main toolbar as well.
    EXPECT_EQ(Names(main).mid(main.size() - 3), (QStringList{"actionChiral", "actionFind_Fragment", "actionAlign_Fragment"}));
    EXPECT_TRUE(g_opt.pluginToolbar);
}

TEST_F(PgCommands, WithoutHelpOrPluginToolbarNothingIsPlaced)
{
    QMainWindow host;
    QMenuBar bar(&host);
    bar.addMenu("File")->setObjectName("menuFile");
    // Even without a "menuHelp" entry, creation succeeds and the menu is made as a child of the
    // bar, but nothing is added to the bar.
    EXPECT_TRUE(Pg_CreateMenu(&host, &bar));
    EXPECT_EQ(bar.actions().size(), 1);
    ASSERT_NE(PgMenu(), nullptr);
    EXPECT_EQ(PgMenu()->parent(), &bar);
    QToolBar other("other");
    other.setObjectName("mainToolBar");
    // With no plug-in toolbar the call reports false, yet the main toolbar still receives its
    // three actions.
    EXPECT_FALSE(Pg_AddToolbarActions({nullptr, &other}));
    EXPECT_EQ(other.actions().size(), 3);
}

TEST_F(PgCommands, TheDispatcherRunsEveryIndexOfTheTableAndNoOther)
{
    // No set open: every command finds nothing to do but answers 1.
    for (int i = 0; i < PgCommandCount; ++i) {
        // These two commands ask for input first; a queued cancel answers them so the loop does
        // not block.
        if (i == PgSali || i == PgLigandEfficiency) ModalScript::QueueCancel();
        // With no set open every index still counts as handled and returns 1.
        EXPECT_EQ(Pg_OnMenu(window.data(), i), 1) << i;
    }
    // Indices just past either end of the table are refused with 0.
    EXPECT_EQ(Pg_OnMenu(window.data(), PgCommandCount), 0);
    EXPECT_EQ(Pg_OnMenu(window.data(), -1), 0);
    int queries = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("MolportDialog") && w->isVisible() && w->windowTitle() == "Query MolPort") ++queries;
    EXPECT_EQ(queries, 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QDialog") && w->isVisible()) w->close();
    ProcessEvents();

    // The classification commands on four objects with fingerprints: each
    // writes its result; the property k-means opens its chooser on the window.
    fptest::DataDir dir;
    // Four objects get fingerprints with bits {1,2}, {1,3}, {2,3} and {4}.
    classifytest::MakeFingerprintSet(dir, {{1, 2}, {1, 3}, {2, 3}, {4}});
    ModalScript::ClearShown();
    QWidget* chooserParent = nullptr;
    ModalScript::Answer chooser;  // accepted with nothing chosen: nothing more
    // The fill hook runs on the chooser before it is answered, which records the parent it was
    // given.
    chooser.fill = [&chooserParent](QDialog* d) { chooserParent = d->parentWidget(); };
    // Answers are taken in the order dialogs open: the cluster-count prompt takes this cancel, and
    // the property chooser takes the scripted answer after it.
    ModalScript::QueueCancel();  // the cluster count: the default
    ModalScript::Queue(chooser);
    for (int i : {PgSom, PgKmean, PgKmeanProp}) Pg_OnMenu(window.data(), i);
    EXPECT_EQ(ModalScript::ShownTexts().value(0), "Please enter the number of clusters:");
    EXPECT_EQ(ModalScript::ShownLog().value(1).title, "Choose properties for kmean");
    EXPECT_EQ(chooserParent, window.data());
    // SOM and k-means each write their result into object 0's attributes as text.
    EXPECT_EQ(g_objAttribs[0].value("SOM"), "0 0");
    EXPECT_EQ(g_objAttribs[0].value(" Kmean"), "0");

    // The scaffold commands and switches: after "MCS" the highlights belong
    // to the current grouping.
    fptest::MakeMoleculeSet(4);
    g_groupByProperty = "Series";
    g_scaffoldGrouping.clear();
    g_opt.minimizeOn = 0;
    g_pgOptions.scaffoldsHidden = false;
    // Murcko writes each object's scaffold SMILES and makes " Murcko" the scaffold grouping,
    // replacing the "Series" that was set before.
    Pg_OnMenu(window.data(), PgMurcko);
    EXPECT_EQ(g_objAttribs[1].value(" Murcko"), "c1ccccc1");
    EXPECT_EQ(g_scaffoldGrouping, " Murcko");
    g_groupByProperty = "Series";
    // MCS takes the current grouping ("Series" again); the minimize and hide switches go from 0 to
    // 1 and from false to true.
    for (int i : {PgMcs, PgMinimize, PgHideScaffold}) Pg_OnMenu(window.data(), i);
    EXPECT_EQ(g_scaffoldGrouping, "Series");
    EXPECT_TRUE(g_pgOptions.scaffoldsBuilt);
    EXPECT_EQ(g_opt.minimizeOn, 1);
    EXPECT_TRUE(g_pgOptions.scaffoldsHidden);
    // "Descriptors" opens its dialog (cancelled here: nothing more).
    ModalScript::ClearShown();
    Pg_OnMenu(window.data(), PgDescriptors);
    // Cancelling the descriptors dialog leaves exactly one shown dialog and nothing else.
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "RDKit Descriptor Calculation");

    // Display modes and text; the fragment searches set the find-only flag.
    const struct {
        int command;
        int style;
    } modes[] = {{PgSticks, 5}, {PgSpheres, 1}, {PgWire, 0}};
    for (const auto& m : modes) {
        Trigger(m.command);
        EXPECT_EQ(g_dOptions.molDrawStyle, m.style);
        EXPECT_TRUE(g_needRedraw);
    }
    // Atom names start checked, so the first trigger turns showAtomNames off and the second turns
    // it back on.
    Trigger(PgAtomNames);
    EXPECT_EQ(g_dOptions.showAtomNames, 0);
    Trigger(PgAtomNames);
    EXPECT_EQ(g_dOptions.showAtomNames, 1);
    ModalScript::ClearShown();
    g_opt.findOnly = false;
    // Find sets the find-only flag and align clears it again; with nothing to search, each of the
    // three commands shows "Found: 0" for one second.
    Pg_OnMenu(window.data(), PgFindFragment);
    EXPECT_TRUE(g_opt.findOnly);
    Pg_OnMenu(window.data(), PgAlignFragment);
    EXPECT_FALSE(g_opt.findOnly);
    Pg_OnMenu(window.data(), PgAlignClipboard);
    EXPECT_EQ(Popups(), (QStringList{"Found: 0/1", "Found: 0/1", "Found: 0/1"}));
}

TEST_F(PgCommands, ALipinskiTriggerFiltersThroughTheWindowAndAsksForAFrame)
{
    fptest::MakeMoleculeSet(3);
    delete g_molStore[1];
    // The only object expected to fail Lipinski is index 1, because this molecule has twelve
    // acceptors.
    g_molStore[1] = RDKit::SmilesToMol("OCC(O)C(O)C(O)C(O)C(O)C(O)C(O)C(O)C(O)C(O)CO");  // twelve acceptors
    // The command is reached by its index among the window's menu names, the same way the window's
    // own dispatcher finds it.
    const int item = window->menuActionNames.indexOf("actionFilterLipinski");
    ASSERT_GE(item, 0);
    g_needRedraw = false;
    // Cleared first, so the filter must be the one that marks the view as changed.
    g_camera.viewChanged = false;
    window->OnMenu(item);
    // g_objFiltered is 1 for the object the filter removes and 0 for the others.
    EXPECT_EQ(g_objFiltered[0], 0);
    EXPECT_EQ(g_objFiltered[1], 1);
    EXPECT_EQ(g_objFiltered[2], 0);
    EXPECT_TRUE(g_needRedraw);
    EXPECT_TRUE(g_camera.viewChanged);
    // Clearing the filters sets the filtered object back to 0.
    window->OnMenu(window->menuActionNames.indexOf("actionClearFilters"));
    EXPECT_EQ(g_objFiltered[1], 0);
}

TEST_F(PgCommands, IconsOfBothSetsLoadAndOnlyTheBlackAndWhiteOnesChangeWhenChecked)
{
    const QStringList pictures = {
            "bigsBW/molsearchBW.png", "bigs/molecule-search3.png", "bigsBW/overlayBW.png", "bigs/overlay2.png",
            "bigsBW/linesBW.png", "Ico_Lines.xpm", "bigsBW/StickBW.png", "Ico_Sticks.xpm", "bigsBW/CPKBW.png",
            "Ico_CPK.xpm", "bigsBW/hydrogensBW.png", "bigsBW/hydrogensBW_on.png", "bigs/Ico_Hon.png",
            "bigsBW/Actions-draw-text-iconBW.png", "bigsBW/Actions-draw-text-iconBW_on.png",
            "Actions-draw-text-icon.png", "bigsBW/RSBW.png", "bigsBW/RSBW_on.png", "bigs/Ico_RS.png",
            "bigs/murko.png", "bigs/mcss.png", "bigs/murkohide_BW.png", "bigs/murkohide.png"};
    // Every picture of both sets must load from the resource bundle.
    for (const QString& p : pictures) EXPECT_FALSE(QImage(":/Pg_Mol/0Data/" + p).isNull()) << p.toStdString();

    // Exactly these eleven commands carry icons; every other action's icon is expected to be null.
    const int withIcons[] = {PgFindFragment, PgAlignFragment, PgWire,  PgSticks, PgSpheres,     PgHydrogens,
                             PgAtomNames,    PgChirality,     PgMurcko, PgMcs,   PgHideScaffold};
    for (bool bw : {true, false}) {
        SCOPED_TRACE(bw);
        // Both sets are applied in turn: the black-and-white set first, then the colour set.
        Pg_SetIcons(bw);
        for (int i = 0; i < PgCommandCount; ++i) {
            const bool has = std::find(std::begin(withIcons), std::end(withIcons), i) != std::end(withIcons);
            EXPECT_EQ(!PgAction(i)->icon().isNull(), has) << i;
            if (has) EXPECT_FALSE(Picture(PgAction(i), QIcon::Off).isNull()) << i;
        }
        for (int i : {PgHydrogens, PgAtomNames, PgChirality})
            EXPECT_EQ(Picture(PgAction(i), QIcon::On) != Picture(PgAction(i), QIcon::Off), bw) << i;
        // The sets differ.
        EXPECT_EQ(Picture(PgAction(PgFindFragment), QIcon::Off),
                  QIcon(bw ? ":/Pg_Mol/0Data/bigsBW/molsearchBW.png" : ":/Pg_Mol/0Data/bigs/molecule-search3.png")
                          .pixmap(QSize(32, 32))
                          .toImage());
    }
}

TEST_F(PgCommands, HydrogensCheckedAreShownAndTheMarksFollowTheOptions)
{
    // Start: the switch hides them, the mark is off.
    window.reset();
    g_dOptions.hideHydrogens = 1;
    // The window is rebuilt after the option is set, so the starting mark is taken from the
    // option.
    window.reset(new SirelMain);
    EXPECT_FALSE(PgAction(PgHydrogens)->isChecked());
    Trigger(PgHydrogens);
    EXPECT_TRUE(PgAction(PgHydrogens)->isChecked());
    // Checked means shown, so the trigger writes 0 to hideHydrogens.
    EXPECT_EQ(g_dOptions.hideHydrogens, 0);

    // Reset Preferences gives the hiding default back, and the mark with it.
    ModalScript::QueueButton(QMessageBox::Ok);
    ModalScript::QueueButton(QMessageBox::Cancel);
    window->ResetPrefs();
    EXPECT_EQ(g_dOptions.hideHydrogens, 1);
    EXPECT_FALSE(PgAction(PgHydrogens)->isChecked());

    g_dOptions.showAtomNames = 0;
    g_pgOptions.useChirality = true;
    g_pgOptions.useAromaticity = true;
    g_dOptions.hideHydrogens = 0;
    // The marks are copied from the options all at once, so each one below follows the value just
    // set.
    Pg_SyncActions();
    EXPECT_FALSE(PgAction(PgAtomNames)->isChecked());
    EXPECT_TRUE(PgAction(PgChirality)->isChecked());
    EXPECT_TRUE(PgAction(PgAromaticity)->isChecked());
    EXPECT_TRUE(PgAction(PgHydrogens)->isChecked());
}

TEST_F(PgCommands, AromaticityStaysOnAndChiralityOffUndoesNoPerception)
{
    fptest::MakeMoleculeSet(4);
    g_pgOptions.useChirality = false;
    g_pgOptions.useAromaticity = false;
    Pg_SyncActions();

    Trigger(PgChirality);
    EXPECT_TRUE(g_pgOptions.useChirality);
    // Turning chirality on marks stereo as perceived for every one of the four objects.
    for (int obj = 0; obj < 4; ++obj) EXPECT_EQ(g_stereoPerceived[obj], 1) << obj;
    Trigger(PgChirality);
    EXPECT_FALSE(PgAction(PgChirality)->isChecked());
    EXPECT_FALSE(g_pgOptions.useChirality);
    // Turning it off leaves the perceived marks at 1; perception is not undone.
    for (int obj = 0; obj < 4; ++obj) EXPECT_EQ(g_stereoPerceived[obj], 1) << obj;

    Trigger(PgAromaticity);
    EXPECT_TRUE(g_pgOptions.useAromaticity);
    // Unchecking aromaticity is refused: the mark goes back on and the option stays true.
    Trigger(PgAromaticity);  // the user unchecks it
    EXPECT_TRUE(PgAction(PgAromaticity)->isChecked());
    EXPECT_TRUE(g_pgOptions.useAromaticity);
}

TEST_F(PgCommands, PerceptionIsRefusedWhileAFingerprintPassRuns)
{
    fptest::MakeMoleculeSet(6);
    fptest::DataDir data;
    g_pgOptions.useChirality = false;
    g_pgOptions.useAromaticity = false;
    Pg_SyncActions();
    BgThreadClass* worker = fptest::MakeWorker();
    // The gate holds the worker partway through its pass, so the pass is still running while the
    // switches are tried.
    fptest::Gate gate(worker);
    gate.Arm(2);
    WorkerThreadStart(worker, data.Name(), 6);
    // Confirms the worker has reached the gate before any command is tried.
    ASSERT_TRUE(gate.Reached());

    for (int command : {PgChirality, PgAromaticity}) {
        SCOPED_TRACE(command);
        ModalScript::ClearShown();
        Trigger(command);
        // Each refusal shows one info popup for one second.
        EXPECT_EQ(Popups(), QStringList{"Fingerprint calculation ongoing. Cancel to proceed/1"});
        // The refused trigger's toggle is undone, so the mark stays off.
        EXPECT_FALSE(PgAction(command)->isChecked());
    }
    EXPECT_FALSE(g_pgOptions.useChirality);
    EXPECT_FALSE(g_pgOptions.useAromaticity);
    // The sum is 0 only if neither stereo nor aromaticity was perceived on any object.
    for (int obj = 0; obj < 6; ++obj) EXPECT_EQ(g_stereoPerceived[obj] + g_aromPerceived[obj], 0) << obj;
    gate.Release();
    worker->wait();
    // Waiting for the worker and then running the event loop lets the pass's queued events arrive
    // before the next part.
    ProcessEvents();

    // A short file withdrew the readiness, with nothing running: allowed.
    g_fingerprintsReady = false;
    ModalScript::ClearShown();
    Trigger(PgChirality);
    EXPECT_TRUE(g_pgOptions.useChirality);
    EXPECT_TRUE(PgAction(PgChirality)->isChecked());
    EXPECT_TRUE(Popups().isEmpty());
}

// ---- the open dialog's filter

TEST(FileFilterProxyModel, HidesDotFilesAndDataDirectoriesAndShowsTheRest)
{
    QTemporaryDir dir;
    auto file = [&dir](const QString& name) {
        QFile f(dir.filePath(name));
        // ASSERT inside the lambda leaves only the lambda, not the test; the file is created
        // empty.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    QDir root(dir.path());
    // Seven folders and six top-level files give the 13 rows waited for below.
    for (const char* folder : {".hidden", "set", "b.x", "[x]", "plain", "orphan", "c"}) ASSERT_TRUE(root.mkdir(folder));
    for (const char* name : {".dot.sdf", "set.sdf", "set/log.log", "b.x.sdf", "b.x/FingerPrints.Rfp", "[x].sdf",
                             "[x]/log.log", "orphan/log.log", "c.xlsx", "c/other.txt", "notes.txt"})
        file(name);

    QFileSystemModel files;
    // Hidden is included so dot entries reach the proxy, which must drop them itself.
    files.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QModelIndex parent = files.setRootPath(dir.path());
    // The model lists the folder on a thread of its own: a loaded machine may take a while.
    QElapsedTimer waited;
    waited.start();
    // Waits in 10 ms event slices, up to a minute, until all 13 entries have been listed.
    while (files.rowCount(parent) < 13 && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(files.rowCount(parent), 13);
    FileFilterProxyModel proxy;
    proxy.setSourceModel(&files);
    const QModelIndex shown = proxy.mapFromSource(parent);
    QStringList names;
    for (int row = 0; row < proxy.rowCount(shown); ++row) names << proxy.index(row, 0, shown).data().toString();
    // Sorted before comparing, because the proxy's row order is not part of the check.
    names.sort();
    // The expectations hide dot entries and any folder with a same-named ".sdf" beside it (set,
    // b.x, [x]), whatever that folder holds; orphan and c have no such file and stay.
    EXPECT_EQ(names, (QStringList{"[x].sdf", "b.x.sdf", "c", "c.xlsx", "notes.txt", "orphan", "plain", "set.sdf"}));

    // Another source model shows nothing.
    QStandardItemModel other;
    other.appendRow(new QStandardItem("a.sdf"));
    FileFilterProxyModel plain;
    plain.setSourceModel(&other);
    // With a source that is not a QFileSystemModel, the proxy shows no rows at all.
    EXPECT_EQ(plain.rowCount(), 0);
}
