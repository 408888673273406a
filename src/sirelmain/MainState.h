// Main-window state that other subsystems switch: actions, views and docks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

void MainDisableSaveActions();  // Save, Save as, Save Selected and Close
void MainEnableSaveActions();
void MainSetWindowModified(bool modified);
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

// The property that a move into the chosen destination group writes.
extern QString g_destGroupProperty;
