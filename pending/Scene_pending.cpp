// Stubs of the scene.
#include "PendingLog.h"

#include "Object/ObjectTable.h"
#include "opengl/OffscreenImage.h"
#include "opengl/Particles.h"
#include "tomove/TempWindow.h"

void ParticlesClearAll()
{
    PENDING_STUB();
    // No emitter can exist before the particles are built.
    g_particleEmitters.clear();
}

void TmpWindowClear() { PENDING_STUB(); }

// The argument text is "w h".
void FboInit(int32_t w, int32_t h) { PendingCall(__func__, QString("%1 %2").arg(w).arg(h)); }
