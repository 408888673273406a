/*
 * Describes the application's commands as static data and turns a built menu back into a flat list
 * of actions. g_commandRows lists each command in a fixed order with its text, shortcut text, tip
 * and scope, and g_extraFormActions adds five more in the same layout outside that order.
 * FormMenus and FormToolBars place those commands by object name, and a menu's list can name
 * another menu. Both lists are built once, on the first call. CollectMenuActions walks a QMenu
 * that already exists and collects its leaf actions in order.
 */
#include "sirelmain/CommandTable.h"

#include <QAction>
#include <QMenu>

// Starts empty at static initialisation; no code in this file adds to it or reads it.
QStringList g_commandNames;

// Each row gives, in order: object name, text, shortcut text (empty for none), an integer of 0, 1
// or 2, tip text, shortcut scope and a flag. The trailing comment is the row's index in the array,
// so inserting a row anywhere but the end shifts the index of every later row, and those comments
// must then be renumbered by hand. Scope is Application for rows 15, 40 and 78, WindowNoRepeat for
// row 115 and Window for the rest. The Tag1 to Tag0 shortcuts (rows 89 to 98) are the unshifted
// digit-row characters of a French AZERTY keyboard, 1 to 9 and then 0.
const CommandRow g_commandRows[] = {
    {"actionOpen", "Open", "Ctrl+O", 0, "Open File", ShortcutScope::Window, true},  // 0
    {"actionSave", "Save", "Ctrl+S", 0, "Save File", ShortcutScope::Window, true},  // 1
    {"actionSave_Selected", "Save Selected", "", 0, "Save Selected objects to file", ShortcutScope::Window, true},  // 2
    {"actionQuit", "Quit", "Ctrl+Q", 0, "", ShortcutScope::Window, true},  // 3
    {"actionUndo", "Undo", "Ctrl+Z", 0, "", ShortcutScope::Window, true},  // 4
    {"actionSelect_All", "Select All", "Ctrl+A", 0, "Select All objects visible", ShortcutScope::Window, true},  // 5
    {"actionSelect_None", "Select None", "", 0, "Clear current Selection", ShortcutScope::Window, true},  // 6
    {"actionCopy_Image", "Copy Object image", "Ctrl+C", 0, "Copy current Object to clipboard", ShortcutScope::Window, true},  // 7
    {"actionLoadKeyProfile", "LoadKeyProfile", "", 0, "", ShortcutScope::Window, true},  // 8
    {"actionSaveKeyProfile", "SaveKeyProfile", "", 0, "", ShortcutScope::Window, true},  // 9
    {"actionSelection_1", "Selection 1", "Ctrl+1", 1, "Show Selection 1", ShortcutScope::Window, true},  // 10
    {"actionSelection_2", "Selection 2", "Ctrl+2", 1, "Show Selection 2", ShortcutScope::Window, true},  // 11
    {"actionSelection_3", "Selection 3", "Ctrl+3", 1, "Show Selection 3", ShortcutScope::Window, true},  // 12
    {"actionSelection_4", "Selection 4", "Ctrl+4", 1, "Show Selection  4", ShortcutScope::Window, true},  // 13
    {"actionAll_Selections", "All Selections", "Ctrl+5", 1, "Show All Selections", ShortcutScope::Window, true},  // 14
    {"actionCopy_Property_to_clipboard", "Copy Property to clipboard", "Alt+C", 0, "", ShortcutScope::Application, true},  // 15
    {"actionEdit", "", "", 0, "", ShortcutScope::Window, false},  // 16
    {"actionKey_binding", "Key bindings", "F8", 0, "", ShortcutScope::Window, true},  // 17
    {"actionZoom_In_Out", "Zoom out", "R", 0, "", ShortcutScope::Window, true},  // 18
    {"actionZoom_on_current_cluster", "Zoom on current group", "E", 0, "", ShortcutScope::Window, true},  // 19
    {"actionClear_Temporary_window", "Clear Temporary window", "Backspace", 0, "", ShortcutScope::Window, true},  // 20
    {"actionNext_molecule", "Next object", "Right", 0, "", ShortcutScope::Window, true},  // 21
    {"actionPrevious_molecule", "Previous object", "Left", 0, "", ShortcutScope::Window, true},  // 22
    {"actionGoto_Molecule_above", "Goto Object above", "Up", 0, "", ShortcutScope::Window, true},  // 23
    {"actionGoto_Molecule_below", "Goto Object below", "Down", 0, "", ShortcutScope::Window, true},  // 24
    {"actionIndex_or_spatial_order", "Next by Index", "", 2, "", ShortcutScope::Window, true},  // 25
    {"actionNext_cluster", "Next group", "Shift+Right", 0, "", ShortcutScope::Window, true},  // 26
    {"actionPrevious_cluster", "Previous group", "Shift+Left", 0, "", ShortcutScope::Window, true},  // 27
    {"actionCluster_above", "Group above", "Shift+Up", 0, "", ShortcutScope::Window, true},  // 28
    {"actionCluster_below", "Group below", "Shift+Down", 0, "", ShortcutScope::Window, true},  // 29
    {"actionNext_selected_molecule", "Next selected object", "Alt+Right", 0, "", ShortcutScope::Window, true},  // 30
    {"actionPrevious_selected_molecule", "Previous selected object", "Alt+Left", 0, "", ShortcutScope::Window, true},  // 31
    {"actionSelect", "Select", "X", 1, "", ShortcutScope::Window, true},  // 32
    {"actionAppend_to_Selection", "Append to Selection", "Shift+X", 0, "", ShortcutScope::Window, true},  // 33
    {"actionClear_Selection", "Clear Selection", "", 0, "", ShortcutScope::Window, true},  // 34
    {"actionSearch_All_Clusters", "Search All Groups", "", 1, "", ShortcutScope::Window, true},  // 35
    {"actionFind_From_clipboard", "Find clipboard content", "F7", 0, "Find clipboard content", ShortcutScope::Window, true},  // 36
    {"actionGroup_Selected_objects", "Group Selected Objects", "", 0, "", ShortcutScope::Window, true},  // 37
    {"actionSelect_10_closest_neighbors", "Select 10 closest neighbors", "J", 0, "", ShortcutScope::Window, true},  // 38
    {"actionGroup_by_Similarity", "Group by Similarity (no undo)", "%", 0, "", ShortcutScope::Window, true},  // 39
    {"actionMove_Molecule", "Move Object", "Space", 0, "", ShortcutScope::Application, true},  // 40
    {"actionProtect_flag", "Protect flag", "P", 0, "", ShortcutScope::Window, true},  // 41
    {"actionDisplay_Molecule_Properties", "Display Object Properties", "I", 1, "", ShortcutScope::Window, true},  // 42
    {"actionDisplay_colored_properties", "Display colored properties", "", 1, "", ShortcutScope::Window, true},  // 43
    {"actionMolecule_animations", "Object animations", "O", 0, "", ShortcutScope::Window, true},  // 44
    {"actionFreeze_molecule_animation", "Freeze object animation", "", 1, "", ShortcutScope::Window, true},  // 45
    {"actionNew_Cluster", "New Group", "!", 0, "", ShortcutScope::Window, true},  // 46
    {"actionNew_SuperCluster", "New SuperGroup", "§", 0, "", ShortcutScope::Window, true},  // 47
    {"actionDelete_Cluster", "Delete Group", "Shift+Del", 0, "", ShortcutScope::Window, true},  // 48
    {"actionSort_Clusters", "Sort Groups by Title", "Shift+V", 0, "Sort Groups by name/value/date", ShortcutScope::Window, true},  // 49
    {"actionReorganize_Clusters", "Reorganize Groups", "V", 0, "Reorganize group to minimize occupied space", ShortcutScope::Window, true},  // 50
    {"actionCompact", "Compact Group", "C", 0, "Remove the gaps from groups and clean supergroups", ShortcutScope::Window, true},  // 51
    {"actionSpreadSheet", "SpreadSheet", "", 1, "Open/Close SpreadSheet", ShortcutScope::Window, true},  // 52
    {"actionPad", "Pad", "", 1, "Directional pad to move around the screen", ShortcutScope::Window, true},  // 53
    {"actionMiniMap", "MiniMap", "", 1, "Minimap to navigate large set of data", ShortcutScope::Window, true},  // 54
    {"actionSave_CLuster_Layout", "", "", 0, "", ShortcutScope::Window, false},  // 55
    {"actionRestore_Layout", "Restore Group Layout", "", 0, "Restore group Layout from file", ShortcutScope::Window, true},  // 56
    {"actionFast_Mode", "Spotlight mode", "U", 1, "Only display objects around cursor to increase speed", ShortcutScope::Window, true},  // 57
    {"actionFull_screen_mode", "Full screen mode", "²", 2, "", ShortcutScope::Window, true},  // 58
    {"actionBackground_color", "Background color", "", 0, "Change background and foreground colors", ShortcutScope::Window, true},  // 59
    {"actionGrid_lines", "Grid lines", "B", 1, "Display/hide Group Grid lines", ShortcutScope::Window, true},  // 60
    {"actionFreeze_Screen", "Freeze Screen", "F6", 1, "", ShortcutScope::Window, true},  // 61
    {"actionAnimations", "Animations", "", 1, "Play object animations", ShortcutScope::Window, true},  // 62
    {"actionHelp", "Help", "F1", 0, "", ShortcutScope::Window, true},  // 63
    {"actionAbout_Kesto", "About Veldra", "", 0, "", ShortcutScope::Window, true},  // 64
    {"actionFilter_on_properties", "Filter on properties", "", 1, "", ShortcutScope::Window, true},  // 65
    {"actionProperty_Selector", "Property Selector", "", 0, "Select properties to display", ShortcutScope::Window, true},  // 66
    {"actionSubClusterSim", "SubGroup sim", "", 0, "", ShortcutScope::Window, true},  // 67
    {"actionPreferences", "Preferences", "Meta+!", 0, "", ShortcutScope::Window, true},  // 68
    {"actionCluster_Plot", "Graph of groups (no undo)", "", 1, "", ShortcutScope::Window, true},  // 69
    {"actionDelete_Molecule", "Delete Object", "Del", 0, "", ShortcutScope::Window, true},  // 70
    {"actionSubGroup_by_Similarity", "SubGroup by Similarity", "", 0, "SubGroup by Similarity", ShortcutScope::Window, true},  // 71
    {"actionToggle_colored_properties", "Hide colored properties", "", 1, "Hide colored properties", ShortcutScope::Window, true},  // 72
    {"actionToggle_Filter_on_properties", "Disable Filters", "", 1, "Disable Filters", ShortcutScope::Window, true},  // 73
    {"actionGraph", "Graph per groups  (no undo)", "", 1, "Graph per group", ShortcutScope::Window, true},  // 74
    {"actionHide_Graphs", "Hide Graphs", "", 1, "Hide graphs", ShortcutScope::Window, true},  // 75
    {"actionMain_Clusters", "Main Groups", "", 0, "Main Groups", ShortcutScope::Window, true},  // 76
    {"action3D", "3D", "", 1, "", ShortcutScope::Window, true},  // 77
    {"actionPaste_Object", "Paste", "Ctrl+V", 0, "", ShortcutScope::Application, true},  // 78
    {"actionSort_by_Size", "Sort by Size", "", 0, "", ShortcutScope::Window, true},  // 79
    {"actionSort_by_Selected", "Sort by Selected", "", 0, "", ShortcutScope::Window, true},  // 80
    {"actionSort_by_Filtered", "Sort by Filtered", "", 0, "", ShortcutScope::Window, true},  // 81
    {"actionTree_view", "Tree view", "", 1, "", ShortcutScope::Window, true},  // 82
    {"actionAdvanced_Toolbar", "Advanced Toolbar", "", 2, "", ShortcutScope::Window, true},  // 83
    {"actionPlugin_Toolbar", "Plugin Toolbar", "", 1, "", ShortcutScope::Window, true},  // 84
    {"actionInfos", "Informations", "Alt+Return", 0, "Group informations", ShortcutScope::Window, true},  // 85
    {"actionHide_Unselected", "Hide Unselected", "", 0, "", ShortcutScope::Window, true},  // 86
    {"actionHide_Selected", "Hide Selected", "", 0, "", ShortcutScope::Window, true},  // 87
    {"actionShow_All", "Show All", "", 0, "", ShortcutScope::Window, true},  // 88
    {"actionTag1", "Tag1", "&", 0, "", ShortcutScope::Window, true},  // 89
    {"actionTag2", "Tag2", "É", 0, "", ShortcutScope::Window, true},  // 90
    {"actionTag3", "Tag3", "\"", 0, "", ShortcutScope::Window, true},  // 91
    {"actionTag4", "Tag4", "'", 0, "", ShortcutScope::Window, true},  // 92
    {"actionTag5", "Tag5", "(", 0, "", ShortcutScope::Window, true},  // 93
    {"actionTag6", "Tag6", "-", 0, "", ShortcutScope::Window, true},  // 94
    {"actionTag7", "Tag7", "È", 0, "", ShortcutScope::Window, true},  // 95
    {"actionTag8", "Tag8", "_", 0, "", ShortcutScope::Window, true},  // 96
    {"actionTag9", "Tag9", "Ç", 0, "", ShortcutScope::Window, true},  // 97
    {"actionTag0", "Tag0", "À", 0, "Tag0", ShortcutScope::Window, true},  // 98
    {"actionMain_Toolbar", "Main Toolbar", "", 1, "", ShortcutScope::Window, true},  // 99
    {"actionTag_Toolbar", "Tag Toolbar", "", 1, "", ShortcutScope::Window, true},  // 100
    {"actionDropdowns_Toolbar", "Dropdowns Toolbar", "", 1, "", ShortcutScope::Window, true},  // 101
    {"actionListSearch", "List Search", "Ctrl+L", 0, "", ShortcutScope::Window, true},  // 102
    {"actionListSearchClear", "Clear List Search", "", 0, "", ShortcutScope::Window, true},  // 103
    {"actionFix_unfix", "Fix/unfix", "F", 0, "", ShortcutScope::Window, true},  // 104
    {"actionSave_as", "Save as", "", 0, "", ShortcutScope::Window, true},  // 105
    {"actionNew_property", "New property", "", 0, "", ShortcutScope::Window, true},  // 106
    {"actionNew_View", "New View", "", 0, "", ShortcutScope::Window, true},  // 107
    {"actionDelete_View", "Delete View", "", 0, "", ShortcutScope::Window, true},  // 108
    {"actionReorganize_Views", "Reorganize Views", "", 0, "", ShortcutScope::Window, true},  // 109
    {"actionNext_View", "Next View", "PgDown", 0, "", ShortcutScope::Window, true},  // 110
    {"actionCurrent_view_to_front", "Current view to front", "Home", 0, "", ShortcutScope::Window, true},  // 111
    {"actionPrevious_view", "Previous view", "PgUp", 0, "", ShortcutScope::Window, true},  // 112
    {"actionUn_Maximize_view", "Un/Maximize view", "Ins", 0, "", ShortcutScope::Window, true},  // 113
    {"actionSend_view_to_back", "Send view to back", "End", 0, "", ShortcutScope::Window, true},  // 114
    {"actionRename", "Rename", "F2", 0, "", ShortcutScope::WindowNoRepeat, true},  // 115
    {"actionSearch", "Search", "Ctrl+F", 0, "", ShortcutScope::Window, true},  // 116
    {"actionSet_as_Destination_Cluster", "Set as Destination Group", "", 0, "", ShortcutScope::Window, true},  // 117
    {"actionFind_Next", "Find Next", "F3", 0, "", ShortcutScope::Window, true},  // 118
    {"actionFind_Previous", "Find Previous", "Shift+F3", 0, "", ShortcutScope::Window, true},  // 119
    {"actionObject_view_time", "Object view time", "", 1, "", ShortcutScope::Window, true},  // 120
    {"actionReset_view_Time", "Reset view Time", "", 0, "", ShortcutScope::Window, true},  // 121
    {"actionZoom_in", "Zoom in", "T", 0, "", ShortcutScope::Window, true},  // 122
    {"actionSubgroup", "Subgroup", "", 0, "Subgroup by another property", ShortcutScope::Window, true},  // 123
    {"actionCompact_recursively", "Compact recursively", "Shift+C", 0, "", ShortcutScope::Window, true},  // 124
    {"action_current_help", "current help", "H", 0, "", ShortcutScope::Window, true},  // 125
    {"actionContext_help", "Show/Hide contextual help", "$", 0, "", ShortcutScope::Window, true},  // 126
    {"actionReset_Preferences", "Reset Preferences", "", 0, "", ShortcutScope::Window, true},  // 127
    {"actionGroup_Slider", "Group Slider", "", 1, "", ShortcutScope::Window, true},  // 128
    {"actionAppend_10_closest_neighbors", "Append 10 closest neighbors", "Shift+J", 0, "", ShortcutScope::Window, true},  // 129
    {"actionSort_by_viewtime", "Sort by view time", "", 0, "", ShortcutScope::Window, true},  // 130
    {"actionGroup_by_string", "Group by string (no undo)", "", 0, "", ShortcutScope::Window, true},  // 131
    {"actionSubGroup_by_String", "SubGroup by String", "", 0, "", ShortcutScope::Window, true},  // 132
    {"actionExport_to_Text", "Export to Text", "", 0, "", ShortcutScope::Window, true},  // 133
    {"actionExport_selected_to_Text", "Export selected to Text", "", 0, "", ShortcutScope::Window, true},  // 134
    {"actionImport_from_file", "Import from text file", "", 0, "", ShortcutScope::Window, true},  // 135
    {"actionClose", "Close", "", 0, "", ShortcutScope::Window, true},  // 136
    {"actionHide_Cluster", "Hide Cluster", "", 0, "", ShortcutScope::Window, true},  // 137
    {"actionRedo", "Redo", "Ctrl+Y", 0, "", ShortcutScope::Window, true},  // 138
    {"actionAdd_files", "Add files", "", 0, "", ShortcutScope::Window, true},  // 139
    {"actionExport_to_xlsx", "Export to xlsx", "", 0, "", ShortcutScope::Window, true},  // 140
    {"actionExport_selected_to_xlsx", "Export selected to xlsx", "", 0, "", ShortcutScope::Window, true},  // 141
    {"actionFlip_horizontal", "Flip horizontal", "K", 0, "", ShortcutScope::Window, true},  // 142
    {"actionFlip_vertical", "Flip vertical", "L", 0, "", ShortcutScope::Window, true},  // 143
    {"actionSplitter", "Splitter", "", 1, "", ShortcutScope::Window, true},  // 144
    {"actionNext_selected_group", "Next selected group", "Ctrl+Right", 0, "", ShortcutScope::Window, true},  // 145
    {"actionPrevious_selected_group", "Previous selected group", "Ctrl+Left", 0, "", ShortcutScope::Window, true},  // 146
};
// Derived with sizeof, so it follows the array without edits: rows 0 to 146 give 147, and a row
// appended after index 146 takes index 147 and raises the count to 148. Rows 16 (actionEdit) and
// 55 (actionSave_CLuster_Layout) are the only ones with empty text and false in the last field,
// and neither name appears in the menu or toolbar lists below. The integer field is 2 only in rows
// 25, 58 and 83.
const int g_commandRowCount = int(sizeof(g_commandRows) / sizeof(g_commandRows[0]));

// Five commands with the same row layout, but with no index comments and a count of their own.
// actiongraph appears in the Groups menu and the Advanced toolbar, and
// actionForce_Thumbnail_Update appears in menuHidden; actionDir, actionCluster_by and
// actionQueryMolport appear in none of the lists below. actiongraph here and actionGraph in row 74
// differ only in case and are separate entries, and both are listed in the Groups menu and the
// Advanced toolbar.
const CommandRow g_extraFormActions[] = {
    {"actionDir", "Dir", "", 1, "Sort direction", ShortcutScope::Window, true},
    {"actionCluster_by", "Group by", "", 0, "", ShortcutScope::Window, true},
    {"actionQueryMolport", "Query MolPort", "", 0, "", ShortcutScope::Window, true},
    {"actiongraph", "Graph window", "", 0, "", ShortcutScope::Window, true},
    {"actionForce_Thumbnail_Update", "Force Thumbnail Update", "", 0, "", ShortcutScope::Window, true},
};
// Also derived with sizeof: 5 for the rows above. g_commandRowCount does not include them, so
// covering every command means walking both arrays.
const int g_extraFormActionCount = int(sizeof(g_extraFormActions) / sizeof(g_extraFormActions[0]));

// Returns the menu layouts in display order, each given as an object name, a title and a list of
// item names. The list is a function-local static, so it is built on the first call only; C++11
// makes concurrent first calls wait for that single build, and the returned reference stays valid
// until the program exits. Item names are the object names of the two tables, spelled exactly as
// there, case included. The '---' items sit between runs of action names and match no row of
// either table.
const QList<MenuLayout>& FormMenus()
{
    // Ten layouts. menuHidden's list names menuSave_Group_Layout, which is the last layout here
    // and whose one item is actionRestore_Layout; no other menu is named inside another's list.
    // menuSelection ends with a '---' that has nothing after it. Several commands are listed only
    // in menuHidden: the ten tag commands, actionRedo (actionUndo is in Edit), actionMove_Molecule
    // and the object-by-object navigation commands such as actionNext_molecule and
    // actionGoto_Molecule_above.
    static const QList<MenuLayout> menus = {
        {"menuFile", "File",
         {"actionOpen", "actionAdd_files", "actionSave", "actionSave_as", "actionSave_Selected", "actionClose", "---",
          "actionExport_to_Text", "actionExport_selected_to_Text", "actionImport_from_file", "actionExport_to_xlsx",
          "actionExport_selected_to_xlsx", "---", "actionKey_binding", "actionLoadKeyProfile",
          "actionSaveKeyProfile", "---", "actionPreferences", "actionReset_Preferences", "actionQuit"}},
        {"menuEdit", "Edit",
         {"actionUndo", "actionRename", "---", "actionCopy_Image", "actionCopy_Property_to_clipboard",
          "actionProperty_Selector", "actionNew_property", "actionSearch", "actionFind_Next", "actionFind_Previous",
          "actionListSearch", "actionListSearchClear", "---", "actionSearch_All_Clusters"}},
        {"menuNavigate", "Navigate",
         {"actionTree_view", "actionZoom_In_Out", "actionZoom_in", "actionClear_Temporary_window", "---",
          "actionNext_cluster", "actionPrevious_cluster", "actionCluster_above", "actionCluster_below", "---",
          "actionNext_selected_molecule", "actionPrevious_selected_molecule", "actionNext_selected_group",
          "actionPrevious_selected_group"}},
        {"menuSelection", "Selection",
         {"actionSelect_All", "actionSelect_None", "---", "actionSelect", "actionAppend_to_Selection",
          "actionClear_Selection", "actionGroup_Selected_objects", "---", "actionSelection_1", "actionSelection_2",
          "actionSelection_3", "actionSelection_4", "actionAll_Selections", "---"}},
        {"menuobjects", "Objects",
         {"actionDelete_Molecule", "actionGroup_by_Similarity", "actionGroup_by_string", "---",
          "actionDisplay_Molecule_Properties", "actionObject_view_time", "actionReset_view_Time", "---",
          "actionDisplay_colored_properties", "actionToggle_colored_properties", "---",
          "actionFilter_on_properties", "actionToggle_Filter_on_properties", "---", "actionFlip_horizontal",
          "actionFlip_vertical"}},
        {"menuGroups", "Groups",
         {"actionInfos", "actionSubgroup", "actionNew_Cluster", "actionNew_SuperCluster", "actionCompact",
          "actionCompact_recursively", "---", "actionReorganize_Clusters", "actionSort_Clusters",
          "actionSort_by_Size", "actionSort_by_Selected", "actionSort_by_Filtered", "actionSort_by_viewtime", "---",
          "actionMain_Clusters", "---", "actionCluster_Plot", "actionGraph", "actionHide_Graphs", "actiongraph",
          "---", "actionHide_Unselected", "actionHide_Selected", "actionShow_All", "---", "actionSplitter"}},
        {"menuDisplay", "Display",
         {"actionSpreadSheet", "actionPad", "actionMiniMap", "actionFast_Mode", "actionGroup_Slider", "---",
          "actionNew_View", "actionDelete_View", "actionUn_Maximize_view", "actionReorganize_Views",
          "actionPrevious_view", "actionNext_View", "actionCurrent_view_to_front", "actionSend_view_to_back", "---",
          "actionBackground_color", "actionFull_screen_mode", "actionGrid_lines", "---", "actionAnimations",
          "actionFreeze_molecule_animation", "---", "actionMain_Toolbar", "actionAdvanced_Toolbar",
          "actionTag_Toolbar", "actionDropdowns_Toolbar", "actionPlugin_Toolbar"}},
        {"menuHelp", "Help", {"actionHelp", "actionContext_help", "action_current_help", "---", "actionAbout_Kesto"}},
        {"menuHidden", "Hidden",
         {"action3D", "actionDelete_Cluster", "actionProtect_flag", "actionZoom_on_current_cluster",
          "actionSelect_10_closest_neighbors", "actionAppend_10_closest_neighbors", "actionMolecule_animations",
          "actionMove_Molecule", "actionPrevious_molecule", "actionNext_molecule", "actionGoto_Molecule_below",
          "actionGoto_Molecule_above", "actionSubGroup_by_Similarity", "actionTag0", "actionTag1", "actionTag2",
          "actionTag3", "actionTag4", "actionTag5", "actionTag6", "actionTag7", "actionTag8", "actionTag9",
          "actionSet_as_Destination_Cluster", "actionFreeze_Screen", "actionSubGroup_by_String",
          "actionForce_Thumbnail_Update", "actionPaste_Object", "actionFind_From_clipboard", "actionFix_unfix",
          "menuSave_Group_Layout", "actionIndex_or_spatial_order", "actionHide_Cluster", "actionRedo"}},
        {"menuSave_Group_Layout", "Save Group Layout", {"actionRestore_Layout"}},
    };
    // The same object is returned on every call, so callers may keep the reference.
    return menus;
}

// Toolbar layouts with the same shape and the same one-time build as FormMenus. Every action named
// on either bar is also placed in a menu list above; for example, actionSelect is on mainToolBar
// and in menuSelection, and actionCluster_Plot is on AdvancedToolBar and in menuGroups.
const QList<MenuLayout>& FormToolBars()
{
    // mainToolBar holds 16 action names and AdvancedToolBar holds 10, each split by three '---'
    // items. The second bar's object name starts with a capital letter, and the first bar's does
    // not.
    static const QList<MenuLayout> bars = {
        {"mainToolBar", "main ToolBar",
         {"actionTree_view", "actionSpreadSheet", "actionMiniMap", "actionGroup_Slider", "---", "actionFast_Mode",
          "actionDisplay_Molecule_Properties", "---", "actionZoom_in", "actionZoom_In_Out",
          "actionReorganize_Clusters", "actionNew_Cluster", "actionNew_SuperCluster", "---",
          "actionSearch_All_Clusters", "actionSelect", "actionAppend_to_Selection", "actionClear_Selection",
          "actionGroup_Selected_objects"}},
        {"AdvancedToolBar", "Advanced",
         {"actionProperty_Selector", "actionObject_view_time", "---", "actionDisplay_colored_properties",
          "actionToggle_colored_properties", "actionFilter_on_properties", "actionToggle_Filter_on_properties",
          "---", "actionCluster_Plot", "actionGraph", "actionHide_Graphs", "---", "actiongraph"}},
    };
    // Same lifetime as the menu list: built once and kept until exit.
    return bars;
}

// Appends to out, depth first and in each menu's own order, every action of menu that is neither a
// separator nor the holder of a submenu; a submenu's holding action is replaced by that submenu's
// contents. out is never cleared, so entries already in it stay in front, and an action reachable
// through two menus is appended twice. For example, a File menu holding Open, a separator and a
// submenu with Export gives Open, then Export.
void CollectMenuActions(QMenu* menu, QList<QAction*>& out)
{
    // A null menu adds nothing and returns at once.
    if (!menu) return;
    // actions() returns its list by value, so the loop walks a copy taken at this point.
    for (QAction* action : menu->actions()) {
        // Separator actions are skipped and never reach out.
        if (action->isSeparator()) continue;
        // An action that carries a menu contributes that menu's actions instead of itself, so out
        // holds only leaf actions; the recursion goes as deep as the submenus are nested.
        if (action->menu())
            CollectMenuActions(action->menu(), out);
        else
            out.append(action);
    }
}
