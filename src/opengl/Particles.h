// Particle emitters attached to objects.
#pragma once

class ParticleEmitter;

// The ten particle textures (0 = not loaded); entry 6 is the star sprite.
extern unsigned g_particleTextures[10];

// Loads the particle textures once and deletes every emitter.
void ParticlesInit();
// Deletes every emitter of g_particleEmitters and empties the vector.
void ParticlesClearAll();
