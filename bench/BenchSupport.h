// Set-up shared by the benchmarks.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "Object/ObjectTable.h"

namespace bench {

// Trace lines of the neighbours that are not built yet go to a null sink.
inline void SilenceTraces()
{
    static const bool done = [] {
        const int sink = open("/dev/null", O_WRONLY);
        if (sink >= 0) dup2(sink, 2);
        return true;
    }();
    (void)done;
}

// A fresh object table of n objects without properties.
inline void MakeEmptyTable(int n)
{
    ObjectTableFree();
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
}

}  // namespace bench
