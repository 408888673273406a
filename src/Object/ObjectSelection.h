// Selection of objects: the four selection sets and the selected flag, the
// current object, keyboard and selection navigation, find and word search.
#pragma once

#include <QString>

// The current selection set 0..3, or -1 for all four sets at once.
extern int g_curSelSet;

void ObjectSelect(int obj);
void ObjectDeselect(int obj);
// 0 or 1 (selected or deselected in one set), -1 in all-sets mode; 0 for a
// deleted or hidden object or an index outside the table.
int ObjectToggleSelect(int obj);
void ObjectSelectAll();
void ObjectClearSelection();
// Toggles every object in the slots between a and b of their common group.
void ObjectSelectRange(int a, int b);
// Rebuilds the selected flags and the selection order from the current set.
void ObjectApplySelectionSet();
// For a set 0..3: set + 1 when the object is in it, else 0; for -1: the one
// set holding it (1..4), 0 for none, -1 for several.
int ObjectSelectionSetOf(int obj, int set);

// obj -1 clears the current object.
void ObjectSetCurrent(int obj);
// Step to the next occupied slot of the current object's group (below and
// above: in the same grid column); true when a new current object was found.
bool ObjectGotoNext(bool wrap);
bool ObjectGotoPrevious(bool wrap);
bool ObjectGotoBelow(bool wrap);
bool ObjectGotoAbove(bool wrap);
// The next / previous selected object becomes the current one.
void ObjectGotoNextSelected();
void ObjectGotoPrevSelected();

// Finds the next (direction >= 1) or previous object whose value (of every
// property for the translated " All") matches the text.
void ObjectFind(const QString& text, const QString& property, bool restart, int direction, bool regex);
// Selects and tags every object whose value matches the word; the number matched.
int ObjectSearchWord(const QString& word, const QString& property, bool accumulate, bool regex);

// The selection and find cursors outlive the data set; this puts them back
// to "no position yet" (a fresh start of the program).
void ObjectCursorsReset();
