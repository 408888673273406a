// Stubs of the chemistry computations.
#include "PendingLog.h"

#include "Kmeans/Kmeans.h"
#include "Pg_RDKit/Scaffolds.h"

// The assignment is left as the caller gave it.
float KmeansPlusPlus(int n, int k, int d, const float* /*points*/, int attempts, float* /*centres*/,
                     int* /*assignment*/)
{
    PENDING_STUB(QString("%1 %2 %3 %4").arg(n).arg(k).arg(d).arg(attempts));
    return float(PendingResult(__func__, -1));
}

void Pg_MurckoGroups() { PENDING_STUB(); }
void Pg_McsAlignGroups() { PENDING_STUB(); }
