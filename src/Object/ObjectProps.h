// Object properties: the one read path and the write paths.  Every write path
// keeps the changed and erased maps, the labels, the protect flag, the
// property list, the spreadsheet cell, the journal and undo in step.
#pragma once

#include <vector>

#include <QString>
#include <QVector>

// The value, or "" when the object does not define the property; adds no key.
QString ObjectGetAttrib(int obj, const QString& name);

// The single edit: registers the property and pushes "object property".
void ObjectSetAttrib(int obj, const QString& name, const QString& value, bool journal, bool mark);
// The bulk edit: no registration, no type invalidation, no undo command of
// its own (a journalled write inside a tool's run goes into the run's undo
// step, UndoToolRun); the caller registers the property once after its loop.
void ObjectSetAttribforLoop(int obj, const QString& name, const QString& value, bool journal, bool mark);
// The grouping-path edit: a value "\A\B\C" fills the "SUPERCLUSTER_" path
// columns of name with "\A" and "\A\B" and the property with "C".
void ObjectSetAttribFull(int obj, const QString& name, const QString& value, bool journal, bool mark);

// 1 when the property was defined and is now removed, else 0.
int ObjectEraseAttrib(int obj, const QString& name, bool journal);
void ObjectEraseAttribAll(const QString& name, bool journal);
// marked, when given, receives the objects whose value of oldName was
// marked changed, in index order: what an undo of the rename gives back.
void ObjectRenameAttrib(const QString& oldName, const QString& newName, std::vector<int>* marked = nullptr);
// After a rename was taken back (newName renamed to oldName): the marks of
// the objects as before the rename: oldName's value changed on the marked
// objects alone, and newName, free before the rename, erased on none.
void ObjectRenameAttribUndone(const QString& oldName, const QString& newName, const std::vector<int>& marked);
// dst := src on every object that defines src (through ObjectSetAttrib).
void ObjectCopyAttrib(const QString& dst, const QString& src);

// Refreshes the label slots that show the property; true when one does.
bool ObjectUpdateLabels(const QString& name, int obj);
void ObjectSetPropDisplay(int slot, int obj, const QString& name);

void ObjectToggleProtect(int obj);
void ObjectClearSearchProps();
// The view-time column, built-in column 2 (" FocusTime" before the
// built-in names are set).
QString ObjectFocusTimeName();
// Writes " FocusTime" from the view times; returns (largest - smallest) / 20.
double ObjectViewTimeToProp();

// The numeric cache values of a property, in object order, after typing it
// (filtered objects left out unless includeFiltered).  Deleted objects are
// skipped; objects without a value give 0 with undefinedAsZero, else nothing.
// Empty for an unregistered property.
QVector<float> PropNumericValues(const QString& name, bool includeFiltered, bool undefinedAsZero);
