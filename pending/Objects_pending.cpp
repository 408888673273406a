// Stubs of the object table and the property list.
#include "PendingLog.h"
