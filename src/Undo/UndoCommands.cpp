/*
 * Finds groups again by full name for the undo commands, and prints their diagnostic lines.
 * Current groups are matched by kind and by deleted state, and home groups of the base grouping by
 * index.
 */
#include "Undo/UndoCommands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"

ClusterClass* UndoFindGroup(const QString& fullName, int kind, bool preferDeleted)
{
    if (!g_clusters) return nullptr;
    ClusterClass* other = nullptr;
    const int count = ClusterCountedGroups();
    for (int id = 0; id < count; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g || !g->FullNameIs(fullName)) continue;
        // Kind 0 accepts only regular groups and kind 1 only super ones.
        if (kind != -1 && g->isSuper != (kind != 0)) continue;
        // A negative member count marks a group as deleted. For example, with a deleted group and
        // then a live one under the same name and preferDeleted false, the live one is returned.
        if ((g->memberCount < 0) == preferDeleted) return g;
        if (!other) other = g;
    }
    return other;
}

ClusterClass* UndoFindHomeGroup(const QString& fullName, int* index)
{
    const int id = ClusterFindHomeByName(fullName, -1);
    if (index) *index = id;
    if (id < 0 || size_t(id) >= g_homeClusters.size()) return nullptr;
    return g_homeClusters[size_t(id)];
}

int UndoGroupKind(const ClusterClass* group) { return group && group->isSuper ? 1 : 0; }

void UndoDiagnostic(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Flushed so each line shows at once, even when stdout is buffered.
    std::fflush(stdout);
}
