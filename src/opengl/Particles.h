// Particle emitters attached to objects.
#pragma once

class ParticleEmitter;

// Deletes every emitter of g_particleEmitters and empties the vector.
void ParticlesClearAll();
