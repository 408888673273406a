// Groups made by a test as the current view's registry, deleted and the
// registry put back when it ends.
#pragma once

#include <vector>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"

struct ScopedGroups {
    explicit ScopedGroups(std::vector<ClusterClass*> groups)
        : own(std::move(groups)), saved(g_clusters), savedCount(g_clusterCount)
    {
        g_clusters = &own;
        g_clusterCount = int(own.size());
    }
    ~ScopedGroups()
    {
        for (ClusterClass* g : own) delete g;
        g_clusters = saved;
        g_clusterCount = savedCount;
    }
    ScopedGroups(const ScopedGroups&) = delete;
    ScopedGroups& operator=(const ScopedGroups&) = delete;

    std::vector<ClusterClass*> own;
    std::vector<ClusterClass*>* saved;
    int savedCount;
};
