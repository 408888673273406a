// Stubs of the scene.
#include <GL/glew.h>

#include "PendingLog.h"

#include "GLDrawer/GLDrawer.h"
#include <QString>
#include "Object/ObjectTable.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStartup.h"
#include "opengl/Picking.h"
#include "opengl/OffscreenImage.h"
#include "opengl/Particles.h"

void ParticlesClearAll()
{
    PENDING_STUB();
    for (ParticleEmitter* emitter : g_particleEmitters) delete emitter;
    g_particleEmitters.clear();
}

// Emitters without particles until the particles are built.
ParticleEmitter::ParticleEmitter(int kind_, int object_) : kind(kind_), object(object_)
{
    PendingCall("ParticleEmitter::ParticleEmitter", QString("%1 %2").arg(kind).arg(object));
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::Clear() { PendingCall("ParticleEmitter::Clear", QString::number(object)); }

unsigned g_particleTextures[10] = {};
void ParticlesInit() { PENDING_STUB(); }

Mat4f g_overlayMatrix;
unsigned g_invertedTextBlend[2] = {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR};

// No particles before they are built.
bool ParticlesDraw()
{
    PENDING_STUB();
    return PendingResult(__func__, 0) != 0;
}
