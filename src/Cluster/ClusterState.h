// Group state: hiding and showing, the done mark, the fixed flag, colours and
// inverting the selection.  The members that do the work (SetHidden,
// SetDone, ToggleDone, InvertSelection, RefreshBounds) are declared with the
// group record.
#pragma once

// Green: the shown colour of a done group.
extern const float g_doneColour[4];

// Hides or shows group i (journalled); the trace "ClusterHide!" for a bad index.
void ClusterChangeHideState(int i);
// Shows every hidden group (each journalled), clears the home groups' hidden
// flags and puts orphaned objects back into groups, as one undo step; what
// ObjectRegroupOrphans returns.
int ClusterShowAll();
// Hides every visible group that has selected members / that has none, as
// one undo step.
void ClusterHideWithSelection();
void ClusterHideWithoutSelection();

// Toggles the done mark of group i (journalled); the trace
// "ClusterChangeDoneState!" for a bad index.
void ClusterChangeDoneState(int i);
// Flips the fixed flag of the group under the mouse; not journalled, no undo.
void ClusterToggleFixed();

// New saturation for every regular / every super group, hue and value kept.
void ClusterSetSaturation(float s);
void ClusterSetSuperSaturation(float s);
// A new colour for every home group and group, and the display lists again.
void ClusterRandomColors();

// InvertSelection on group i of the current grouping / of the home groups.
void ClusterInvertSelection(int i);
void ClusterInvertSelectionHome(int i);
