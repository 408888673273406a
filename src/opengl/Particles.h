// Particle emitters attached to objects.
#pragma once

// A particle emitter attached to an object, started at its world position;
// kind 4 marks the current object.
class ParticleEmitter {
public:
    ParticleEmitter(int kind, int object);
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    // Removes the emitter's particles; called before it is deleted.
    void Clear();

    int kind;
    int object;
    bool frozen = false;  // its particles stand still
};

// The ten particle textures (0 = not loaded); entry 6 is the star sprite.
extern unsigned g_particleTextures[10];

// Loads the particle textures once and deletes every emitter.
void ParticlesInit();
// Deletes every emitter of g_particleEmitters and empties the vector.
void ParticlesClearAll();

// Steps and draws the particles; true while some are alive.
bool ParticlesDraw();
