// Main-window state that other subsystems switch: actions, views and docks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;

// The main window's action with that object name; null when there is none
// (or no window).
QAction* MainFindAction(const QString& objectName);

void MainDisableSaveActions();  // Save, Save as, Save Selected and Close
void MainEnableSaveActions();
// g_setModified and the title's mark: true once the set differs from its
// files in what a save writes (a value, a deletion, a molecule added or
// moved); a selection, the camera or a group's place never set it.  The
// questions before the set closes ask only then.
void MainSetWindowModified(bool modified);
// Window title: the path and the modified mark; the path joins the recent files.
void MainSetCurrentFile(const QString& path);
// The similarity commands can run: the fingerprints are ready.
void MainEnableSimActions();
// Makes the selection set current (0..3, -1 for all sets).
void MainSetCurrSel(int selectionSet);

void MainHideViews();           // hides the start label and the central widget
void MainShowSceneView();       // shows the central widget and the scene view
void MainViewLoad();            // makes the first view current
void MainViewSave();            // saves the live state into the first view
void MainViewsReset();          // makes the first view current and closes the others

void MainSpreadSheetOff();      // closes the spreadsheet window when it is open
void MainSpreadSheetOn();       // shows it when it is closed
void MainPropertyComboSync();   // selects g_opt.toolbarProperty in the property combo
// Refills the property combo with the names (count of them shown).
void MainComboBoxPropSetList(const QStringList& names, int count);

// Hands the loaded preferences to the main window (check marks, toolbars, icon
// size and set, the current look's colours).
void MainApplyPrefsToUi();

// Hands the ordered group names and their ids to the scene's group slider.
void MainSetGroupSlider(const QStringList& names, const QList<int>& ids);

// Tell every open plot window that the object was selected / deselected.
void MainGraphsSelectObject(int obj);
void MainGraphsDeselectObject(int obj);
// Every open plot window rebuilds its curves (after a filtering).
void MainGraphsRefresh();
// Closes every plot window: its points stand for the objects of a set that
// is closing.
void MainGraphsCloseAll();
// Records in the display options whether filtering is on.
void MainSetFilterOn(bool on);
// Select the text in the grouping / search-property combo without reacting.
void MainClusterByComboSelect(const QString& text);
void MainSearchComboSelect(const QString& text);
// Ends the split view mode and unchecks its action.
void MainSplitterClose();
// Clears g_clusterPlotOn and unchecks its action when the group plot layout is on.
void MainClusterPlotOff();
// Sets the check mark of "Filter on properties" with its signals blocked.
void MainCheckFilterOnProperties(bool on);

// The destination group chosen in the destination chooser: the property a
// destination move writes, the value written and the floating label's text.
extern QString g_destGroupProperty;
extern QString g_destGroupName;
extern QString g_destGroupLabel;
extern int g_destGroupIndex;  // its index, -1 none
// The slot sort of the sort commands, reapplied after every regrouping;
// empty: no sort.
extern QString g_sortProperty;
extern int g_sortDescending;

// Group lists of the destination and group-focus combos / of the destination combo.
void GroupCombosRefresh();
void DestinationComboRefresh();

// The window's controls show a view's settings without reacting to them.
void MainPropertyComboSelect(const QString& text);
void MainSortComboSelect(const QString& text);
void MainSetSortArrow(bool descending);
void MainSetBinText(double binWidth);
void MainCheckGraph(bool graphOn, bool hideGraphs);
void MainCheckClusterPlot(bool on);
void MainCheck3D(bool on);
void MainCheckPad(bool on);
void MainCheckMiniMap(bool on);
void MainCheckInfos(bool on);
void MainCheckToggleColored(bool on);
void MainCheckColoredProperties(bool on);
void MainCheckToggleFilter(bool on);
void MainCheckObjectViewTime(bool on);

// The 3D property columns drawn by the shader.
void MainDrawProp3Dshader();

// A 2D RGBA texture of the picture made through the scene's GL widget; 0
// when the picture cannot be loaded.
unsigned LoadTexture(const QString& path);

// Unchecks the lasso select action; its "toggled" listeners run.
void MainUncheckSelect();
// The "Group name" / "New name?" prompt renaming the group whose name is
// under the mouse (ClusterNameSelect); a second call while the prompt is
// open is ignored.
void MainRenameCurrentGroup();
