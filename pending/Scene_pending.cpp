// Stubs of the scene.
#include "PendingLog.h"

#include "Object/ObjectTable.h"
#include "opengl/Particles.h"
#include "tomove/TempWindow.h"

void ParticlesClearAll()
{
    PENDING_STUB();
    // No emitter can exist before the particles are built.
    g_particleEmitters.clear();
}

void TmpWindowClear() { PENDING_STUB(); }
