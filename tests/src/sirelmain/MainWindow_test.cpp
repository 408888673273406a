// The main window's form and command table, the routing of its menu actions,
// the stored shortcuts and the tag combos.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopedPointer>
#include <QSet>
#include <QSettings>
#include <QSignalMapper>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "sirelmain/CommandTable.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "pluginsrc/molspecific/ClassifyFixture.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"

namespace {

// One row of the expected command table. number indexes g_commandNames, and the other fields are
// what the form's action of that name must show.
struct ExpectedCommand {
    int number;
    const char* name;
    const char* menu;  // menu title; "Hidden, Save Group Layout" the submenu; "(none)" no menu
    const char* text;
    const char* key;
    int check;         // 0 no, 1 checkable, 2 checked
    const char* toolTip;
};

// The rows run from 0 to 146 in order, so the table holds 147 entries. Rows 16 and 55 have no form
// action. An empty toolTip means the tooltip must equal the text. Keys are written in QKeySequence
// PortableText form, which is what the test compares against.
const ExpectedCommand kCommands[] = {
        {0, "actionOpen", "File", "Open", "Ctrl+O", 0, "Open File"},
        {1, "actionSave", "File", "Save", "Ctrl+S", 0, "Save File"},
        {2, "actionSave_Selected", "File", "Save Selected", "", 0, "Save Selected objects to file"},
        {3, "actionQuit", "File", "Quit", "Ctrl+Q", 0, ""},
        {4, "actionUndo", "Edit", "Undo", "Ctrl+Z", 0, ""},
        {5, "actionSelect_All", "Selection", "Select All", "Ctrl+A", 0, "Select All objects visible"},
        {6, "actionSelect_None", "Selection", "Select None", "", 0, "Clear current Selection"},
        {7, "actionCopy_Image", "Edit", "Copy Object image", "Ctrl+C", 0, "Copy current Object to clipboard"},
        {8, "actionLoadKeyProfile", "File", "LoadKeyProfile", "", 0, ""},
        {9, "actionSaveKeyProfile", "File", "SaveKeyProfile", "", 0, ""},
        {10, "actionSelection_1", "Selection", "Selection 1", "Ctrl+1", 1, "Show Selection 1"},
        {11, "actionSelection_2", "Selection", "Selection 2", "Ctrl+2", 1, "Show Selection 2"},
        {12, "actionSelection_3", "Selection", "Selection 3", "Ctrl+3", 1, "Show Selection 3"},
        {13, "actionSelection_4", "Selection", "Selection 4", "Ctrl+4", 1, "Show Selection  4"},
        {14, "actionAll_Selections", "Selection", "All Selections", "Ctrl+5", 1, "Show All Selections"},
        {15, "actionCopy_Property_to_clipboard", "Edit", "Copy Property to clipboard", "Alt+C", 0, ""},
        {16, "actionEdit", "(none)", "", "", 0, ""},
        {17, "actionKey_binding", "File", "Key bindings", "F8", 0, ""},
        {18, "actionZoom_In_Out", "Navigate", "Zoom out", "R", 0, ""},
        {19, "actionZoom_on_current_cluster", "Hidden", "Zoom on current group", "E", 0, ""},
        {20, "actionClear_Temporary_window", "Navigate", "Clear Temporary window", "Backspace", 0, ""},
        {21, "actionNext_molecule", "Hidden", "Next object", "Right", 0, ""},
        {22, "actionPrevious_molecule", "Hidden", "Previous object", "Left", 0, ""},
        {23, "actionGoto_Molecule_above", "Hidden", "Goto Object above", "Up", 0, ""},
        {24, "actionGoto_Molecule_below", "Hidden", "Goto Object below", "Down", 0, ""},
        {25, "actionIndex_or_spatial_order", "Hidden", "Next by Index", "", 2, ""},
        {26, "actionNext_cluster", "Navigate", "Next group", "Shift+Right", 0, ""},
        {27, "actionPrevious_cluster", "Navigate", "Previous group", "Shift+Left", 0, ""},
        {28, "actionCluster_above", "Navigate", "Group above", "Shift+Up", 0, ""},
        {29, "actionCluster_below", "Navigate", "Group below", "Shift+Down", 0, ""},
        {30, "actionNext_selected_molecule", "Navigate", "Next selected object", "Alt+Right", 0, ""},
        {31, "actionPrevious_selected_molecule", "Navigate", "Previous selected object", "Alt+Left", 0, ""},
        {32, "actionSelect", "Selection", "Select", "X", 1, ""},
        {33, "actionAppend_to_Selection", "Selection", "Append to Selection", "Shift+X", 0, ""},
        {34, "actionClear_Selection", "Selection", "Clear Selection", "", 0, ""},
        {35, "actionSearch_All_Clusters", "Edit", "Search All Groups", "", 1, ""},
        {36, "actionFind_From_clipboard", "Hidden", "Find clipboard content", "F7", 0, "Find clipboard content"},
        {37, "actionGroup_Selected_objects", "Selection", "Group Selected Objects", "", 0, ""},
        {38, "actionSelect_10_closest_neighbors", "Hidden", "Select 10 closest neighbors", "J", 0, ""},
        {39, "actionGroup_by_Similarity", "Objects", "Group by Similarity (no undo)", "%", 0, ""},
        {40, "actionMove_Molecule", "Hidden", "Move Object", "Space", 0, ""},
        {41, "actionProtect_flag", "Hidden", "Protect flag", "P", 0, ""},
        {42, "actionDisplay_Molecule_Properties", "Objects", "Display Object Properties", "I", 1, ""},
        {43, "actionDisplay_colored_properties", "Objects", "Display colored properties", "", 1, ""},
        {44, "actionMolecule_animations", "Hidden", "Object animations", "O", 0, ""},
        {45, "actionFreeze_molecule_animation", "Display", "Freeze object animation", "", 1, ""},
        {46, "actionNew_Cluster", "Groups", "New Group", "!", 0, ""},
        {47, "actionNew_SuperCluster", "Groups", "New SuperGroup", "§", 0, ""},
        {48, "actionDelete_Cluster", "Hidden", "Delete Group", "Shift+Del", 0, ""},
        {49, "actionSort_Clusters", "Groups", "Sort Groups by Title", "Shift+V", 0, "Sort Groups by name/value/date"},
        {50, "actionReorganize_Clusters", "Groups", "Reorganize Groups", "V", 0, "Reorganize group to minimize occupied space"},
        {51, "actionCompact", "Groups", "Compact Group", "C", 0, "Remove the gaps from groups and clean supergroups"},
        {52, "actionSpreadSheet", "Display", "SpreadSheet", "", 1, "Open/Close SpreadSheet"},
        {53, "actionPad", "Display", "Pad", "", 1, "Directional pad to move around the screen"},
        {54, "actionMiniMap", "Display", "MiniMap", "", 1, "Minimap to navigate large set of data"},
        {55, "actionSave_CLuster_Layout", "(none)", "", "", 0, ""},
        {56, "actionRestore_Layout", "Hidden, Save Group Layout", "Restore Group Layout", "", 0, "Restore group Layout from file"},
        {57, "actionFast_Mode", "Display", "Spotlight mode", "U", 1, "Only display objects around cursor to increase speed"},
        {58, "actionFull_screen_mode", "Display", "Full screen mode", "²", 2, ""},
        {59, "actionBackground_color", "Display", "Background color", "", 0, "Change background and foreground colors"},
        {60, "actionGrid_lines", "Display", "Grid lines", "B", 1, "Display/hide Group Grid lines"},
        {61, "actionFreeze_Screen", "Hidden", "Freeze Screen", "F6", 1, ""},
        {62, "actionAnimations", "Display", "Animations", "", 1, "Play object animations"},
        {63, "actionHelp", "Help", "Help", "F1", 0, ""},
        {64, "actionAbout_Kesto", "Help", "About Veldra", "", 0, ""},
        {65, "actionFilter_on_properties", "Objects", "Filter on properties", "", 1, ""},
        {66, "actionProperty_Selector", "Edit", "Property Selector", "", 0, "Select properties to display"},
        {67, "actionSubClusterSim", "(none)", "SubGroup sim", "", 0, ""},
        {68, "actionPreferences", "File", "Preferences", "Meta+!", 0, ""},
        {69, "actionCluster_Plot", "Groups", "Graph of groups (no undo)", "", 1, ""},
        {70, "actionDelete_Molecule", "Objects", "Delete Object", "Del", 0, ""},
        {71, "actionSubGroup_by_Similarity", "Hidden", "SubGroup by Similarity", "", 0, "SubGroup by Similarity"},
        {72, "actionToggle_colored_properties", "Objects", "Hide colored properties", "", 1, "Hide colored properties"},
        {73, "actionToggle_Filter_on_properties", "Objects", "Disable Filters", "", 1, "Disable Filters"},
        {74, "actionGraph", "Groups", "Graph per groups  (no undo)", "", 1, "Graph per group"},
        {75, "actionHide_Graphs", "Groups", "Hide Graphs", "", 1, "Hide graphs"},
        {76, "actionMain_Clusters", "Groups", "Main Groups", "", 0, "Main Groups"},
        {77, "action3D", "Hidden", "3D", "", 1, ""},
        {78, "actionPaste_Object", "Hidden", "Paste", "Ctrl+V", 0, ""},
        {79, "actionSort_by_Size", "Groups", "Sort by Size", "", 0, ""},
        {80, "actionSort_by_Selected", "Groups", "Sort by Selected", "", 0, ""},
        {81, "actionSort_by_Filtered", "Groups", "Sort by Filtered", "", 0, ""},
        {82, "actionTree_view", "Navigate", "Tree view", "", 1, ""},
        {83, "actionAdvanced_Toolbar", "Display", "Advanced Toolbar", "", 2, ""},
        {84, "actionPlugin_Toolbar", "Display", "Plugin Toolbar", "", 1, ""},
        {85, "actionInfos", "Groups", "Informations", "Alt+Return", 0, "Group informations"},
        {86, "actionHide_Unselected", "Groups", "Hide Unselected", "", 0, ""},
        {87, "actionHide_Selected", "Groups", "Hide Selected", "", 0, ""},
        {88, "actionShow_All", "Groups", "Show All", "", 0, ""},
        {89, "actionTag1", "Hidden", "Tag1", "&", 0, ""},
        {90, "actionTag2", "Hidden", "Tag2", "É", 0, ""},
        {91, "actionTag3", "Hidden", "Tag3", "\"", 0, ""},
        {92, "actionTag4", "Hidden", "Tag4", "'", 0, ""},
        {93, "actionTag5", "Hidden", "Tag5", "(", 0, ""},
        {94, "actionTag6", "Hidden", "Tag6", "-", 0, ""},
        {95, "actionTag7", "Hidden", "Tag7", "È", 0, ""},
        {96, "actionTag8", "Hidden", "Tag8", "_", 0, ""},
        {97, "actionTag9", "Hidden", "Tag9", "Ç", 0, ""},
        {98, "actionTag0", "Hidden", "Tag0", "À", 0, "Tag0"},
        {99, "actionMain_Toolbar", "Display", "Main Toolbar", "", 1, ""},
        {100, "actionTag_Toolbar", "Display", "Tag Toolbar", "", 1, ""},
        {101, "actionDropdowns_Toolbar", "Display", "Dropdowns Toolbar", "", 1, ""},
        {102, "actionListSearch", "Edit", "List Search", "Ctrl+L", 0, ""},
        {103, "actionListSearchClear", "Edit", "Clear List Search", "", 0, ""},
        {104, "actionFix_unfix", "Hidden", "Fix/unfix", "F", 0, ""},
        {105, "actionSave_as", "File", "Save as", "", 0, ""},
        {106, "actionNew_property", "Edit", "New property", "", 0, ""},
        {107, "actionNew_View", "Display", "New View", "", 0, ""},
        {108, "actionDelete_View", "Display", "Delete View", "", 0, ""},
        {109, "actionReorganize_Views", "Display", "Reorganize Views", "", 0, ""},
        {110, "actionNext_View", "Display", "Next View", "PgDown", 0, ""},
        {111, "actionCurrent_view_to_front", "Display", "Current view to front", "Home", 0, ""},
        {112, "actionPrevious_view", "Display", "Previous view", "PgUp", 0, ""},
        {113, "actionUn_Maximize_view", "Display", "Un/Maximize view", "Ins", 0, ""},
        {114, "actionSend_view_to_back", "Display", "Send view to back", "End", 0, ""},
        {115, "actionRename", "Edit", "Rename", "F2", 0, ""},
        {116, "actionSearch", "Edit", "Search", "Ctrl+F", 0, ""},
        {117, "actionSet_as_Destination_Cluster", "Hidden", "Set as Destination Group", "", 0, ""},
        {118, "actionFind_Next", "Edit", "Find Next", "F3", 0, ""},
        {119, "actionFind_Previous", "Edit", "Find Previous", "Shift+F3", 0, ""},
        {120, "actionObject_view_time", "Objects", "Object view time", "", 1, ""},
        {121, "actionReset_view_Time", "Objects", "Reset view Time", "", 0, ""},
        {122, "actionZoom_in", "Navigate", "Zoom in", "T", 0, ""},
        {123, "actionSubgroup", "Groups", "Subgroup", "", 0, "Subgroup by another property"},
        {124, "actionCompact_recursively", "Groups", "Compact recursively", "Shift+C", 0, ""},
        {125, "action_current_help", "Help", "current help", "H", 0, ""},
        {126, "actionContext_help", "Help", "Show/Hide contextual help", "$", 0, ""},
        {127, "actionReset_Preferences", "File", "Reset Preferences", "", 0, ""},
        {128, "actionGroup_Slider", "Display", "Group Slider", "", 1, ""},
        {129, "actionAppend_10_closest_neighbors", "Hidden", "Append 10 closest neighbors", "Shift+J", 0, ""},
        {130, "actionSort_by_viewtime", "Groups", "Sort by view time", "", 0, ""},
        {131, "actionGroup_by_string", "Objects", "Group by string (no undo)", "", 0, ""},
        {132, "actionSubGroup_by_String", "Hidden", "SubGroup by String", "", 0, ""},
        {133, "actionExport_to_Text", "File", "Export to Text", "", 0, ""},
        {134, "actionExport_selected_to_Text", "File", "Export selected to Text", "", 0, ""},
        {135, "actionImport_from_file", "File", "Import from text file", "", 0, ""},
        {136, "actionClose", "File", "Close", "", 0, ""},
        {137, "actionHide_Cluster", "Hidden", "Hide Cluster", "", 0, ""},
        {138, "actionRedo", "Hidden", "Redo", "Ctrl+Y", 0, ""},
        {139, "actionAdd_files", "File", "Add files", "", 0, ""},
        {140, "actionExport_to_xlsx", "File", "Export to xlsx", "", 0, ""},
        {141, "actionExport_selected_to_xlsx", "File", "Export selected to xlsx", "", 0, ""},
        {142, "actionFlip_horizontal", "Objects", "Flip horizontal", "K", 0, ""},
        {143, "actionFlip_vertical", "Objects", "Flip vertical", "L", 0, ""},
        {144, "actionSplitter", "Groups", "Splitter", "", 1, ""},
        {145, "actionNext_selected_group", "Navigate", "Next selected group", "Ctrl+Right", 0, ""},
        {146, "actionPrevious_selected_group", "Navigate", "Previous selected group", "Ctrl+Left", 0, ""},
};

// The walk: every menu's actions in menu-bar order, the submenu's in place.
const QStringList kWalk = {
    // File
    "actionOpen", "actionAdd_files", "actionSave", "actionSave_as", "actionSave_Selected", "actionClose",
    "actionExport_to_Text", "actionExport_selected_to_Text", "actionImport_from_file", "actionExport_to_xlsx",
    "actionExport_selected_to_xlsx", "actionKey_binding", "actionLoadKeyProfile", "actionSaveKeyProfile",
    "actionPreferences", "actionReset_Preferences", "actionQuit",
    // Edit
    "actionUndo", "actionRename", "actionCopy_Image", "actionCopy_Property_to_clipboard", "actionProperty_Selector",
    "actionNew_property", "actionSearch", "actionFind_Next", "actionFind_Previous", "actionListSearch",
    "actionListSearchClear", "actionSearch_All_Clusters",
    // Navigate
    "actionTree_view", "actionZoom_In_Out", "actionZoom_in", "actionClear_Temporary_window", "actionNext_cluster",
    "actionPrevious_cluster", "actionCluster_above", "actionCluster_below", "actionNext_selected_molecule",
    "actionPrevious_selected_molecule", "actionNext_selected_group", "actionPrevious_selected_group",
    // Selection
    "actionSelect_All", "actionSelect_None", "actionSelect", "actionAppend_to_Selection", "actionClear_Selection",
    "actionGroup_Selected_objects", "actionSelection_1", "actionSelection_2", "actionSelection_3",
    "actionSelection_4", "actionAll_Selections",
    // Objects
    "actionDelete_Molecule", "actionGroup_by_Similarity", "actionGroup_by_string",
    "actionDisplay_Molecule_Properties", "actionObject_view_time", "actionReset_view_Time",
    "actionDisplay_colored_properties", "actionToggle_colored_properties", "actionFilter_on_properties",
    "actionToggle_Filter_on_properties", "actionFlip_horizontal", "actionFlip_vertical",
    // Groups
    "actionInfos", "actionSubgroup", "actionNew_Cluster", "actionNew_SuperCluster", "actionCompact",
    "actionCompact_recursively", "actionReorganize_Clusters", "actionSort_Clusters", "actionSort_by_Size",
    "actionSort_by_Selected", "actionSort_by_Filtered", "actionSort_by_viewtime", "actionMain_Clusters",
    "actionCluster_Plot", "actionGraph", "actionHide_Graphs", "actiongraph", "actionHide_Unselected",
    "actionHide_Selected", "actionShow_All", "actionSplitter",
    // Display
    "actionSpreadSheet", "actionPad", "actionMiniMap", "actionFast_Mode", "actionGroup_Slider", "actionNew_View",
    "actionDelete_View", "actionUn_Maximize_view", "actionReorganize_Views", "actionPrevious_view",
    "actionNext_View", "actionCurrent_view_to_front", "actionSend_view_to_back", "actionBackground_color",
    "actionFull_screen_mode", "actionGrid_lines", "actionAnimations", "actionFreeze_molecule_animation",
    "actionMain_Toolbar", "actionAdvanced_Toolbar", "actionTag_Toolbar", "actionDropdowns_Toolbar",
    "actionPlugin_Toolbar",
    // Molecules, the plug-in's, with its "Filters" submenu
    "actionView_Molecule_in_IsisDraw", "actionChiral", "actionArom", "actionFind_Fragment", "actionAlign_Fragment",
    "actionAlign_Clipboard", "actionMolport", "actionDisplay_mode_Wire", "actionDisplay_mode_Sticks",
    "actionDisplay_mode_Spheres",
    "actionDisplay_Hydrogens", "actionDisplay_Atom_Names", "actionMinimize_molecule", "action3D_to_2D", "actionSmile",
    "actionDescriptors", "actionSALI", "actionLigandEfficiency", "actionKmean", "actionKmeanProp", "actionSOM",
    "actionMcs", "actionMcshide", "actionMurcko", "actionFilterLipinski", "actionFilterGhose", "actionFilterVeber",
    "actionFilterREOS", "actionFilterRuleof3", "actionFilterDrugLike", "actionClearFilters",
    // Help
    "actionHelp", "actionContext_help", "action_current_help", "actionAbout_Kesto",
    // Hidden
    "action3D", "actionDelete_Cluster", "actionProtect_flag", "actionZoom_on_current_cluster",
    "actionSelect_10_closest_neighbors", "actionAppend_10_closest_neighbors", "actionMolecule_animations",
    "actionMove_Molecule", "actionPrevious_molecule", "actionNext_molecule", "actionGoto_Molecule_below",
    "actionGoto_Molecule_above", "actionSubGroup_by_Similarity", "actionTag0", "actionTag1", "actionTag2",
    "actionTag3", "actionTag4", "actionTag5", "actionTag6", "actionTag7", "actionTag8", "actionTag9",
    "actionSet_as_Destination_Cluster", "actionFreeze_Screen", "actionSubGroup_by_String",
    "actionForce_Thumbnail_Update", "actionPaste_Object", "actionFind_From_clipboard", "actionFix_unfix",
    "actionRestore_Layout", "actionIndex_or_spatial_order", "actionHide_Cluster", "actionRedo"};

// The window's own trace lines stay out of the test's output; the stored
// shortcuts and the option record go back afterwards.
class MainWindowTest : public ::testing::Test {
protected:
    // Clears the stored settings so shortcuts written by one test never reach a window built in
    // the next.
    void TearDown() override { settingstest::ClearStore(); }

    // Builds a fresh window owned by the fixture and returns a raw pointer that is valid until the
    // next MakeWindow or the end of the test.
    SirelMain* MakeWindow()
    {
        m_window.reset();  // the streams' redirections nest: one window at a time
        m_window.reset(new SirelMain);
        // Construction writes its own trace lines. Clearing the log here leaves Log() holding only
        // what the test's own calls wrote.
        m_window->LogView()->clear();
        return m_window.data();
    }
    // Looks the action up in the window's generated form by object name, so the window must
    // already exist.
    QAction* Action(const char* name) const { return m_window->Form().action(QString::fromUtf8(name)); }
    QString Log() const { return m_window->LogView()->toPlainText(); }

    // Owns the current window. It is destroyed when MakeWindow replaces it or when the fixture is
    // torn down.
    QScopedPointer<SirelMain> m_window;
};

// Menu titles of the menus holding the action: "Hidden, Save Group Layout"
// for an action of a submenu.
QString MenuPath(QAction* action)
{
    // associatedWidgets also returns toolbars and menu bars. Only QMenu entries give a path, one
    // per menu holding the action.
    QStringList titles;
    for (QWidget* w : action->associatedWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            QString path = menu->title();
            // Only one level up is walked. A top-level menu's menuAction sits in a QMenuBar, which
            // is skipped, so a top-level menu yields just its title. For example, Restore Group
            // Layout yields "Hidden, Save Group Layout".
            for (QWidget* up : menu->menuAction()->associatedWidgets())
                if (auto* parentMenu = qobject_cast<QMenu*>(up)) path = parentMenu->title() + ", " + path;
            titles << path;
        }
    // Several containing menus are joined with '|'. An action in no menu, even if it is on a
    // toolbar, gives "(none)".
    return titles.isEmpty() ? QStringLiteral("(none)") : titles.join('|');
}

}  // namespace

// Checks each table row against the bare generated form set up on a plain QMainWindow, without
// building a SirelMain.
TEST_F(MainWindowTest, FormActionsFollowTheCommandTable)
{
    QMainWindow host;
    Ui_SirelMainClass form;
    form.setupUi(&host);
    // InitCommandNames fills g_commandNames, the table from command number to name. Its size must
    // match the table's 147 rows.
    SirelMain::InitCommandNames();
    ASSERT_EQ(g_commandNames.size(), int(std::size(kCommands)));
    for (const ExpectedCommand& c : kCommands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g_commandNames[c.number], QString::fromUtf8(c.name));
        QAction* action = form.action(c.name);
        if (c.number == 16 || c.number == 55) {  // reserved numbers without an action
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        // Every form action is owned by the host window the form was set up on.
        EXPECT_EQ(action->parent(), &host);
        EXPECT_EQ(MenuPath(action), QString::fromUtf8(c.menu));
        EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
        // PortableText keeps the comparison independent of the platform's native key names.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromUtf8(c.key));
        EXPECT_EQ(action->isCheckable(), c.check != 0);
        EXPECT_EQ(action->isChecked(), c.check == 2);
        // An empty expected tooltip falls back to the text. For example, actionQuit's row has an
        // empty tooltip, so its tooltip must read "Quit".
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(*c.toolTip ? c.toolTip : c.text));
        // Only commands 15, 40 and 78 (copy property, move object and paste) use the
        // application-wide shortcut scope. Every other action keeps the window scope.
        const Qt::ShortcutContext scope =
            c.number == 15 || c.number == 40 || c.number == 78 ? Qt::ApplicationShortcut : Qt::WindowShortcut;
        EXPECT_EQ(action->shortcutContext(), scope);
        // Only command 115, Rename on F2, has auto-repeat off.
        EXPECT_EQ(action->autoRepeat(), c.number != 115);
        // Row 85 is the one action that must be hidden or disabled in the bare form. Every other
        // row must be both visible and enabled.
        EXPECT_EQ(action->isVisible() && action->isEnabled(), c.number != 85);  // Informations
    }
    // Converting to a set keeps the size only when no two commands share a name.
    EXPECT_EQ(QSet<QString>(g_commandNames.begin(), g_commandNames.end()).size(), g_commandNames.size());
    // Form actions outside the table.
    EXPECT_EQ(form.action("actionDir")->toolTip(), "Sort direction");
    EXPECT_TRUE(form.action("actionDir")->isCheckable());
    EXPECT_EQ(MenuPath(form.action("actionDir")), "(none)");
    // actiongraph, in lowercase, is a separate action from actionGraph and is also found in the
    // Groups menu.
    EXPECT_EQ(MenuPath(form.action("actiongraph")), "Groups");
    // The icon text can differ from the text. actionGraph's icon text drops the "(no undo)" suffix
    // its text carries.
    EXPECT_EQ(form.action("actionToggle_colored_properties")->iconText(), "Hide colored properties");
    EXPECT_EQ(form.action("actionGraph")->iconText(), "Graph per groups");
    EXPECT_EQ(form.mainToolBar->windowTitle(), "main ToolBar");
    EXPECT_EQ(form.AdvancedToolBar->windowTitle(), "Advanced");
    // The form sets no window title on its host.
    EXPECT_EQ(host.windowTitle(), "");
}

TEST_F(MainWindowTest, EveryWalkedActionReachesOnMenuWithItsPosition)
{
    // The walk is every action reached by going through the menus in menu-bar order, the plug-in's
    // menu included.
    SirelMain* window = MakeWindow();
    // commandBase equals the 147 built-in command names, and plug-in command numbers start there.
    EXPECT_EQ(window->commandBase, 147);
    // menuActionNames lists the walk's object names in walk order, so a position in kWalk is the
    // number the mapper delivers.
    EXPECT_EQ(window->menuActionNames, kWalk);
    ASSERT_EQ(window->menuActions.size(), kWalk.size());
    QList<int> delivered;
    // The lambda records every mapped number the command mapper emits while the loop runs.
    QObject::connect(window->commandMapper, &QSignalMapper::mappedInt, [&delivered](int i) { delivered << i; });
    for (int i = 0; i < window->menuActions.size(); ++i) {
        QAction* action = window->menuActions[i];
        EXPECT_EQ(action->objectName(), kWalk[i]);
        action->setEnabled(true);  // disabled actions do not trigger
        // The list is cleared before each trigger. Getting exactly {i} then shows the action maps
        // to its own position and to nothing else.
        delivered.clear();
        action->trigger();
        EXPECT_EQ(delivered, QList<int>{i}) << kWalk[i].toStdString();
    }

    // The Hidden menu itself is disabled and not shown in the menu bar. The walk above reached its
    // actions by triggering them directly.
    QMenu* hidden = window->Form().menu("menuHidden");
    EXPECT_FALSE(hidden->isEnabled());
    EXPECT_FALSE(hidden->menuAction()->isVisible());
}

TEST_F(MainWindowTest, ConstructionStateOfActionsToolbarsAndStatusBar)
{
    struct Case {
        bool tagToolbar;
        bool dark;
    };
    // Two constructions: the tag toolbar off with the dark look, then the tag toolbar on with the
    // light look.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.tagToolbar);
        // These options are read while the window is built, so they are set before MakeWindow.
        g_opt.tagToolbar = c.tagToolbar;
        g_opt.blackAndWhite = c.dark;
        SirelMain* window = MakeWindow();

        // When an action has a key, the tooltip gets it appended in parentheses, as in "Open File
        // (Ctrl+O)". Save Selected and Close have no key and keep the plain tooltip.
        EXPECT_EQ(Action("actionOpen")->toolTip(), "Open File (Ctrl+O)");
        EXPECT_EQ(Action("actionDelete_Molecule")->toolTip(), "Delete Object (Del)");
        EXPECT_EQ(Action("actionSave_Selected")->toolTip(), "Save Selected objects to file");
        EXPECT_EQ(Action("actionClose")->toolTip(), "Close");
        for (const char* name : {"actionSave", "actionSave_as", "actionSave_Selected", "actionClose",
                                 "actionSelect_10_closest_neighbors", "actionGroup_by_Similarity"})
            EXPECT_FALSE(Action(name)->isEnabled()) << name;
        EXPECT_TRUE(Action("actionSelection_1")->isChecked());
        EXPECT_TRUE(Action("actionAnimations")->isChecked());
        // The five selection actions form one exclusive group in this order, so checking one
        // unchecks the others.
        QActionGroup* group = Action("actionSelection_1")->actionGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isExclusive());
        EXPECT_EQ(group->actions(),
                  (QList<QAction*>{Action("actionSelection_1"), Action("actionSelection_2"),
                                   Action("actionSelection_3"), Action("actionSelection_4"),
                                   Action("actionAll_Selections")}));
        // Select None gets Escape when the window is built, even though its table row has no key.
        EXPECT_EQ(Action("actionSelect_None")->shortcut(), QKeySequence(Qt::Key_Escape));
        EXPECT_FALSE(Action("actionSplitter")->isVisible());
        // shortcutActions holds actionSplitter although it is not visible, and does not hold
        // actionInfos.
        EXPECT_TRUE(window->shortcutActions.contains(Action("actionSplitter")));
        EXPECT_FALSE(window->shortcutActions.contains(Action("actionInfos")));

        // Five status-bar labels, each a sunken panel parented to the status bar.
        for (int i = 0; i < 5; ++i) {
            QLabel* label = window->StatusLabel(i);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->frameStyle(), QFrame::Panel | QFrame::Sunken);
            EXPECT_EQ(label->parentWidget(), window->statusBar());
        }

        // toolBars lists all seven toolbars in this fixed order, whatever the options say.
        QStringList bars;
        for (QToolBar* bar : window->toolBars) bars << bar->objectName();
        EXPECT_EQ(bars, (QStringList{"mainToolBar", "AdvancedToolBar", "Dropdowns", "Plugin Toolbar", "Search",
                                     "Organize by:", "Tag Toolbar"}));
        // findChildren returns only toolbars parented under the window. The search toolbar is
        // never among them, and the tag toolbar is there only when g_opt.tagToolbar is set.
        const QList<QToolBar*> inWindow = window->findChildren<QToolBar*>();
        EXPECT_FALSE(inWindow.contains(window->searchToolBar));
        EXPECT_EQ(inWindow.contains(window->tagToolBar), c.tagToolbar);
        EXPECT_EQ(window->toolBarArea(window->Form().mainToolBar), Qt::LeftToolBarArea);
        EXPECT_EQ(window->toolBarArea(window->pluginToolBar), Qt::RightToolBarArea);

        // The start page is rich text, which is why the arrow appears as the &gt; entity. Its link
        // colour and splash image follow blackAndWhite.
        const QString page = window->Form().Startlabel->text();
        EXPECT_TRUE(page.contains("Open a SDF file with the menu File-&gt;Open or click on this link "));
        EXPECT_TRUE(page.contains(c.dark ? "#a0a0a0" : "#0000ff"));
        EXPECT_TRUE(page.contains(c.dark ? ":/SirelMain/0Data/bigsBW/splashBW.PNG" : ":/SirelMain/0Data/splash2.png"));
        ModalScript::ClearShown();
        // Activating the start page's link with any target runs Open. ModalScript records the file
        // dialog that Open shows.
        emit window->Form().Startlabel->linkActivated("test");
        ASSERT_FALSE(ModalScript::ShownLog().isEmpty());  // Open asks for the files
        EXPECT_EQ(ModalScript::ShownLog().last().title, "Open Molecule Files");
        // findChild returns the first dock found, which must be titled Dock1.
        EXPECT_EQ(window->findChild<QDockWidget*>()->windowTitle(), "Dock1");
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

        // The buttons at the right end of the menu bar.
        auto* corner = qobject_cast<QMenuBar*>(window->Form().menuBar->cornerWidget(Qt::TopRightCorner));
        // The menu bar's top-right corner holds its own QMenuBar with full screen, min and close,
        // in that order.
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->actions(), (QList<QAction*>{Action("actionFull_screen_mode"), window->cornerMin,
                                                      window->cornerClose}));
        EXPECT_EQ(window->cornerMin->text(), "min");
        EXPECT_EQ(window->cornerClose->text(), "close");
        EXPECT_TRUE(Action("actionFull_screen_mode")->isCheckable());

        // Opening any menu, submenus too, stops a drag from starting.
        for (const char* menu : {"menuFile", "menuSave_Group_Layout"}) {
            // dragAllowed is set to true before each menu, so a false afterwards proves that
            // menu's aboutToShow cleared it. menuSave_Group_Layout is a submenu.
            window->dragAllowed = true;
            emit window->Form().menu(menu)->aboutToShow();
            EXPECT_FALSE(window->dragAllowed) << menu;
        }
        // Both the grouping combo and the last of the ten tag combos take focus only on a click.
        EXPECT_EQ(window->comboBoxClusterBy->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(window->tagCombos[9]->focusPolicy(), Qt::ClickFocus);
    }
}

TEST_F(MainWindowTest, StoredShortcutsReplaceTheFormKeysAfterTheTooltipsAreMade)
{
    {
        // The QSettings object lives in its own block, so its changes are written before the
        // window reads them.
        QSettings settings;
        settings.beginGroup("shortcuts");
        settings.setValue("Open", QKeySequence("Ctrl+K"));
        // A value stored as plain text is accepted and parsed into a key sequence.
        settings.setValue("Save", QString("F9"));     // text read as a key sequence
        settings.setValue("Undo", QString("Ctrl+Ctrl+Ctrl+Ctrl+Ctrl+X"));  // unreadable: none
    }
    MakeWindow();
    // The stored key replaces the form's Ctrl+O.
    EXPECT_EQ(Action("actionOpen")->shortcut(), QKeySequence("Ctrl+K"));
    EXPECT_EQ(Action("actionSave")->shortcut(), QKeySequence(Qt::Key_F9));
    // Quit has nothing stored and ends with no key at all, so the stored set replaces every form
    // key, not only the ones it names.
    EXPECT_TRUE(Action("actionQuit")->shortcut().isEmpty());  // not stored: no key
    // The tooltip still shows Ctrl+O because tooltips are built from the form keys before the
    // stored keys are applied.
    EXPECT_EQ(Action("actionOpen")->toolTip(), "Open File (Ctrl+O)");
    // Escape on Select None survives the stored shortcuts.
    EXPECT_EQ(Action("actionSelect_None")->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(Action("actionInfos")->shortcut(), QKeySequence("Alt+Return"));  // invisible: not stored
}

TEST_F(MainWindowTest, BuiltInCommandsRunTheirEntryAndClearTheHeldKeys)
{
    SirelMain* window = MakeWindow();
    // The indices come from menuActionNames. These are the same numbers the command mapper passes
    // to OnMenu.
    const int zoomOut = window->menuActionNames.indexOf("actionZoom_In_Out");
    const int right = window->menuActionNames.indexOf("actionNext_molecule");

    // Two held keys before Zoom out. The command raises fitRequest from 0 to 1, clears both keys
    // and asks for a redraw.
    g_pressedKeys = {Qt::Key_Up, Qt::Key_Left};
    g_needRedraw = false;
    g_camera.fitRequest = 0;
    window->OnMenu(zoomOut);
    EXPECT_EQ(g_camera.fitRequest, 1);
    EXPECT_TRUE(g_pressedKeys.isEmpty());
    EXPECT_TRUE(g_needRedraw);

    // An object command that found no object keeps the held keys.
    g_pressedKeys = {Qt::Key_Up};
    g_needRedraw = false;
    // No set is loaded, so Next object finds nothing. The held key stays, yet a redraw is still
    // requested.
    window->OnMenu(right);
    EXPECT_EQ(g_pressedKeys, QList<int>{Qt::Key_Up});
    EXPECT_TRUE(g_needRedraw);
}

TEST_F(MainWindowTest, ActionsWithoutCommandOnlyWriteTheTraceLine)
{
    SirelMain* window = MakeWindow();
    // actiongraph and actionForce_Thumbnail_Update are in the walk but map to no command.
    for (const char* name : {"actiongraph", "actionForce_Thumbnail_Update"}) {
        window->LogView()->clear();
        g_pressedKeys = {Qt::Key_Up};
        g_needRedraw = false;
        window->OnMenu(window->menuActionNames.indexOf(name));
        // For both actions the trace line shows -1 and the action name between dashes. The held
        // key and the redraw flag stay untouched.
        EXPECT_EQ(Log(), QString("SirelMain::OnMenu:0:Action:-1 -%1-\n").arg(name));
        EXPECT_EQ(g_pressedKeys, QList<int>{Qt::Key_Up});
        EXPECT_FALSE(g_needRedraw);
    }
}

TEST_F(MainWindowTest, PluginCommandsGoToThePluginPastTheBase)
{
    SirelMain* window = MakeWindow();
    EXPECT_EQ(window->commandBase, 147);
    // The plug-in adds 31 names after the 147 built-in ones, 178 in total. actionKmean is plug-in
    // command 12, number 159.
    EXPECT_EQ(g_commandNames.size(), 147 + 31);
    EXPECT_EQ(g_commandNames[147 + 12], "actionKmean");
    // The plug-in menu's first action comes right after actionPlugin_Toolbar, the last entry the
    // walk takes from the Display menu.
    EXPECT_EQ(window->menuActionNames.indexOf("actionView_Molecule_in_IsisDraw"), kWalk.indexOf("actionPlugin_Toolbar") + 1);

    // The classification commands reach their operations through the menu
    // (on four objects with fingerprints each asks or writes what it should),
    // the property k-means with the window; the held keys go.
    fptest::DataDir dir;
    // Four objects with fingerprint bits {1,2}, {1,3}, {2,3} and {4}.
    classifytest::MakeFingerprintSet(dir, {{1, 2}, {1, 3}, {2, 3}, {4}});
    QWidget* chooserParent = nullptr;
    ModalScript::Answer chooser;  // accepted with nothing chosen: nothing more
    // The fill hook records the chooser dialog's parent so the test can check that the dialog
    // belongs to the main window.
    chooser.fill = [&chooserParent](QDialog* d) { chooserParent = d->parentWidget(); };
    const struct {
        const char* action;
        const char* shown;  // the title of what it shows, or the property it writes
    } cases[] = {{"actionKmean", "Kmean"}, {"actionKmeanProp", "Choose properties for kmean"}, {"actionSOM", "SOM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        g_pressedKeys = {Qt::Key_Up};
        g_needRedraw = false;
        ModalScript::ClearShown();
        // Each command gets its scripted answer. The property chooser is accepted as it is, and
        // the cluster-count prompt gets an empty text so the default is used.
        if (QString(c.action) == "actionKmeanProp")
            ModalScript::Queue(chooser);
        else if (QString(c.action) == "actionKmean")
            ModalScript::QueueText("");  // Return at the cluster count: the default
        // Triggering the menu action goes through the command mapper, the same path as a click.
        window->menuActions[window->menuActionNames.indexOf(c.action)]->trigger();
        // SOM shows nothing to check. Instead it writes a SOM property, and object 0 must read "0
        // 0".
        if (QString(c.action) == "actionSOM")
            EXPECT_EQ(g_objAttribs[0].value("SOM"), "0 0");
        else
            EXPECT_EQ(ModalScript::ShownLog().value(0).title, c.shown);
        // As with the built-in commands, the held keys are cleared and a redraw is requested.
        EXPECT_TRUE(g_pressedKeys.isEmpty());
        EXPECT_TRUE(g_needRedraw);
    }
    EXPECT_EQ(chooserParent, window);
}

TEST_F(MainWindowTest, SceneFindsTheWindowActionsByObjectName)
{
    // With no window the lookup gives null.
    EXPECT_EQ(MainFindAction("actionSelect"), nullptr);  // no window
    MakeWindow();
    EXPECT_EQ(MainFindAction("actionSelect"), Action("actionSelect"));
    // Actions of the Hidden menu are found too.
    EXPECT_EQ(MainFindAction("actionHide_Cluster"), Action("actionHide_Cluster"));
    // actionEdit is a reserved command name with no form action, so the lookup finds nothing.
    EXPECT_EQ(MainFindAction("actionEdit"), nullptr);
}

TEST_F(MainWindowTest, TagCombosRefillFromKnownAndAddedValues)
{
    SirelMain* window = MakeWindow();
    // Snapshot of every tag combo as its item texts and its current index.
    auto combos = [window]() {
        QList<QPair<QStringList, int>> out;
        for (TagComboBox* combo : window->tagCombos) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            out << qMakePair(items, combo->currentIndex());
        }
        return out;
    };
    const QStringList abc = {"a", "b", "c"};

    // No tag property: nothing changes.
    window->tagCombos[3]->addItem("keep");
    // No tag property is chosen yet, so the refill leaves the combos as they were.
    MainRefillTagCombos(window);
    EXPECT_EQ(window->tagCombos[3]->itemText(0), "keep");

    g_tagProperty = "Tags";
    g_tagKnownValues["Tags"] = QStringList{"b", "a"};
    g_tagAddedValues["Tags"] = QStringList{"a", "c"};
    // Known values {b,a} and added values {a,c} merge into a, b, c in every combo. Slot 0 "c"
    // selects index 2, slot 2 "a" selects index 0, and slot 1 (empty), slot 3 "zz" and slots 4 to
    // 9 (absent) select nothing.
    g_tagSlots["Tags"] = QStringList{"c", "", "a", "zz"};
    MainRefillTagCombos(window);
    const auto filled = combos();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(filled[i].first, abc) << i;
        const int expected = i == 0 ? 2 : i == 2 ? 0 : -1;  // "zz" is not a value
        EXPECT_EQ(filled[i].second, expected) << i;
    }
    // The refill leaves comboRefresh false when it finishes.
    EXPECT_FALSE(window->comboRefresh);

    // A property without values leaves every combo empty, nothing selected.
    g_tagProperty = "Other";
    // "Other" has no known or added values, so every combo is emptied with nothing selected.
    MainRefillTagCombos(window);
    for (const auto& combo : combos()) {
        EXPECT_TRUE(combo.first.isEmpty());
        EXPECT_EQ(combo.second, -1);
    }
    // The refill creates a slot entry for the new property. The entry is removed afterwards so the
    // global does not carry into other tests.
    EXPECT_TRUE(g_tagSlots.contains("Other"));
    g_tagSlots.remove("Other");
}
