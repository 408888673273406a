// The undo command classes, one per kind of edit, and what they share.  A
// command names groups by full name and looks them up again when it runs;
// its first redo (Qt's call at the push) only notes that it was made.
#pragma once

#include <QString>

#include "Undo/cmd_changecell.h"
#include "Undo/cmd_cluster_addcluster.h"
#include "Undo/cmd_cluster_compact.h"
#include "Undo/cmd_cluster_create.h"
#include "Undo/cmd_cluster_delete.h"
#include "Undo/cmd_cluster_hide.h"
#include "Undo/cmd_cluster_move.h"
#include "Undo/cmd_cluster_move_fixed.h"
#include "Undo/cmd_cluster_removecluster.h"
#include "Undo/cmd_cluster_rename.h"
#include "Undo/cmd_cluster_state.h"
#include "Undo/cmd_homothety.h"
#include "Undo/cmd_obj_delete.h"
#include "Undo/cmd_obj_deselect.h"
#include "Undo/cmd_obj_move.h"
#include "Undo/cmd_obj_prop.h"
#include "Undo/cmd_obj_select.h"
#include "Undo/cmd_recluster.h"

class ClusterClass;

// Ids of the commands without a journal keyword.
enum UndoCommandId {
    UNDO_ID_REMOVECLUSTER = 46,
    UNDO_ID_ADDCLUSTER = 47,
    UNDO_ID_OBJ_DESELECT = 48,
    UNDO_ID_CHANGECELL = 49
};

// Held while a command's undo or redo runs: stacks removed meanwhile are
// deleted only once control is back in the event loop.
class UndoCommandScope {
public:
    UndoCommandScope();
    ~UndoCommandScope();
    UndoCommandScope(const UndoCommandScope&) = delete;
    UndoCommandScope& operator=(const UndoCommandScope&) = delete;
};

// Group of the current grouping with that full name: kind -1 any, 0 regular,
// 1 super; null when there is none.  A deleted group keeps its name and a
// released one can take it again, so a live group is found before a deleted
// one, or the other way round for the commands that revive a group.
ClusterClass* UndoFindGroup(const QString& fullName, int kind = -1, bool preferDeleted = false);
// Home group of the base grouping with that full name, and its index.
ClusterClass* UndoFindHomeGroup(const QString& fullName, int* index = nullptr);
// The kind argument of UndoFindGroup for a group.
int UndoGroupKind(const ClusterClass* group);
// The commands' diagnostic lines go to the standard output.
void UndoDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
