// Link stubs of the scene.
#include "PendingLog.h"
#include "opengl/OffscreenImage.h"

// The argument text is "w h".
void FboInit(int32_t w, int32_t h) { PendingCall(__func__, QString("%1 %2").arg(w).arg(h)); }
