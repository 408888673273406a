// Undo helpers: pushing commands onto the active stack and switching recording.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "Math3D/Math3D.h"

class ClusterClass;

// Pushes "object property"; nothing while recording is off.
void UndoPushObjProp(int obj, const QString& name, const QString& oldValue, const QString& newValue);

// Group commands; each stores the group's full name and does nothing while
// recording is off.
void UndoPushClusterCreate(ClusterClass* group, bool super);
void UndoPushClusterDelete(ClusterClass* group);
void UndoPushClusterMove(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos);
void UndoPushClusterMoveFixed(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos);
void UndoPushClusterRename(const QString& oldFullName, ClusterClass* group);
void UndoPushClusterCompact(ClusterClass* group, int oldLastSlot, int newLastSlot, int oldColumns, int newColumns,
                            const std::vector<int>& oldSlots, const std::map<int, int>& oldMap,
                            const std::vector<int>& newSlots, const std::map<int, int>& newMap);
void UndoPushClusterRemoveCluster(ClusterClass* sub, ClusterClass* parent);
void UndoPushClusterAddCluster(ClusterClass* sub, ClusterClass* parent);

// Begin and end of a several-step edit; paired in the same function.
void UndoMacroBegin(const QString& text);
void UndoMacroEnd();

// Each Off is paired with one Restore in the same function, so the calls nest.
void UndoRecordingOff();
void UndoRecordingRestore();
void UndoRemoveStacks();
