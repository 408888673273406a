// Stubs of the chemistry computations.
#include "PendingLog.h"

#include "Pg_RDKit/Descriptors.h"

void Pg_DescriptorBatch() { PENDING_STUB(); }
