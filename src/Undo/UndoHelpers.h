// Undo helpers: the undo group with one stack per grouping property, the push
// functions of the commands, macros and the nesting recording switch.
#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QModelIndex>
#include <QString>

#include "Math3D/Math3D.h"

class ClusterClass;
class QUndoGroup;
class QUndoStack;

// The one undo group; each stack in it is named after a grouping property.
extern QUndoGroup* g_undoGroup;
// Push functions create commands and macros open only while this is set.
extern bool g_undoRecording;
// Saved values of g_undoRecording, one byte each, last saved last.
extern QByteArray g_undoRecordingStack;

// Makes the stack of the grouping property the active one, creating it when
// there is none, and returns it.
QUndoStack* UndoStackActivate(const QString& property);

// Push functions.  Each is called after the edit was made, does nothing while
// recording is off or when there is no active stack, and stores groups by
// their full names.
// homeGroups: the names are home groups of the base grouping (a move between
// home groups while another grouping is shown), not groups of the shown one.
// sourceKind, destKind: UndoGroupKind of the groups, -1 when unknown.
// valueBefore: the object's grouping value before the move, which its undo
// gives back, when the source group showed it in a bin named after another
// value (null: the undo writes the source group's name).
void UndoPushObjMove(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                     bool homeGroups = false, int sourceKind = -1, int destKind = -1,
                     const QString* valueBefore = nullptr);
// oldDefined: the object had the property before (its undo removes it otherwise).
void UndoPushObjProp(int obj, const QString& name, const QString& oldValue, const QString& newValue,
                     bool oldDefined = true);
void UndoPushObjDelete(int obj, const QString& groupName, int slot, const QString& homeGroupName, int homeSlot);
void UndoPushObjSelect(int obj, int selectionSet);
void UndoPushObjDeselect(int obj, int selectionSet);
void UndoPushClusterCreate(ClusterClass* group, bool super);
void UndoPushClusterDelete(ClusterClass* group);
void UndoPushClusterMove(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos);
void UndoPushClusterMoveFixed(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos);
// A sub-group's names before and after its super group's rename re-levelled
// it (kind 0 regular, 1 super): whether it shares its parent's full name
// depends on its history, which the undo and redo give back.
struct UndoSubGroupNames {
    int kind;
    QString shortBefore, fullBefore, shortAfter, fullAfter;
};
void UndoPushClusterRename(const QString& oldFullName, ClusterClass* group,
                           const std::vector<UndoSubGroupNames>& subGroups = {});
void UndoPushClusterState(ClusterClass* group, const float ownColour[4], bool doneBefore);
void UndoPushClusterHide(ClusterClass* group, bool hidden);
// The slot state of a super group is its inner group's.
void UndoPushClusterCompact(ClusterClass* group, int oldLastSlot, int newLastSlot, int oldColumns, int newColumns,
                            const std::vector<int>& oldSlots, const std::map<int, int>& oldMap,
                            const std::vector<int>& newSlots, const std::map<int, int>& newMap);
void UndoPushHomothety(float factor);
void UndoPushRecluster(const QString& oldProperty, const QString& newProperty);
// oldShortName, oldFullName: the sub-group's names before the step, given back
// by its undo when the step renamed the sub-group.
void UndoPushClusterRemoveCluster(ClusterClass* sub, ClusterClass* parent, const QString& oldShortName = QString(),
                                  const QString& oldFullName = QString());
void UndoPushClusterAddCluster(ClusterClass* sub, ClusterClass* parent, const QString& oldShortName = QString(),
                               const QString& oldFullName = QString());
void UndoPushChangeCell(const QString& oldValue, const QString& newValue, const QModelIndex& cell);
// marked: the objects whose old value was marked changed (ObjectRenameAttrib).
void UndoPushPropRename(const QString& oldName, const QString& newName, const std::vector<int>& marked);

// Begin and end of a several-step edit, paired in the same function.  The
// macro belongs to the stack active at its begin and opens there with the
// first command pushed onto that stack; the end closes it there.  A macro
// nothing went into makes no step.  A begin made while recording was off
// opens nothing and its end closes nothing.
void UndoMacroBegin(const QString& text);
void UndoMacroEnd();

// A run of a tool that writes values to many objects (a value per object,
// then perhaps a regrouping) is one undo step: the commands pushed from its
// begin, the journalled values the bulk writer (ObjectSetAttribforLoop)
// writes meanwhile and the regroupings it makes go into one command
// (cmd_tool_run), pushed at its end on the stack active then: the stack of
// the grouping the run leaves shown, where Undo takes the run back whole,
// its regrouping included.  A step begun inside another is part of it.
// Begin is true for the outermost.  The live tools use UndoToolRun; the
// replay calls these at the journal's marks.
bool UndoToolStepBegin(const QString& text);
void UndoToolStepEnd();
// A step is open.
bool UndoToolStepOpen();
// The bulk writer's journalled write, before it is made: the value it
// replaces goes into the open step.
void UndoNoteValue(int obj, const QString& name);

// One run of such a tool: its undo step, and around its records in the
// journal the marks "COMMAND BEGIN text" and "COMMAND END text", so that a
// resume applies the whole run or, when a kill cut it short, none of it.
class UndoToolRun {
public:
    explicit UndoToolRun(const QString& text);
    ~UndoToolRun();
    UndoToolRun(const UndoToolRun&) = delete;
    UndoToolRun& operator=(const UndoToolRun&) = delete;

private:
    QString m_text;
    bool m_outermost;
};

// Each Off and On is paired with one Restore in the same function, so the
// calls nest.
void UndoRecordingOff();
void UndoRecordingOn();
void UndoRecordingRestore();

// Undo and redo of the active stack with recording off.  Unless the caller
// has suspended the journal, an "UNDO" (or "REDO") record naming the step is
// written first and the journal stays suspended while the commands run.
// With nothing to take back or make again, or while a macro begun on the
// stack is not ended, neither does anything nor writes a record.  A step undone
// that regrouped leaves another stack active; the redo that follows takes
// it from its own stack.
void UndoGroupUndo();
void UndoGroupRedo();
// UndoGroupRedo has a step to redo.
bool UndoCanRedo();

// 0 when there is no stack, else the number of commands on the active stack.
int UndoStackCount();
// The next step begins at the present journal record count; the replay
// marks each record so, each making its own steps.
void UndoStepBoundary();
// The journal record count at which the edit of the stack's step at index
// began (its first record, when it wrote any); -1 when unknown or counted
// in another journal.
qint64 UndoStepFirstRecord(const QUndoStack* stack, int index);
// Empties every stack, which stays in the group (nothing while a command
// runs or a macro is open).  A save does it: the steps before it name objects
// and states the new journal cannot take back.
void UndoClearStacks();
// Removes and deletes every stack with its commands.
void UndoRemoveStacks();
