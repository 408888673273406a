// Undo helpers: pushing commands onto the active stack and switching recording.
#pragma once

#include <QString>

// Pushes "object property"; nothing while recording is off.
void UndoPushObjProp(int obj, const QString& name, const QString& oldValue, const QString& newValue);

// Each Off is paired with one Restore in the same function, so the calls nest.
void UndoRecordingOff();
void UndoRecordingRestore();
void UndoRemoveStacks();
