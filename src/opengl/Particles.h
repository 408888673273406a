// Particle emitters attached to objects: each keeps a small cloud of
// textured, camera-facing particles moving around its object.  Stepping is
// kept apart from drawing, so the rules run without GL (ParticlesStep).
#pragma once

#include <cstdint>
#include <vector>

#include "Math3D/Math3D.h"

// The emitters' kinds.
enum ParticleKind { kParticleFountain, kParticleSwirl, kParticleOrbit, kParticleBounce, kParticleCircuit, kParticleWave };

// One particle.  A bound of 0 is off; their use differs by kind.
struct Particle {
    float force = 0;  // multiplier of the acceleration (fountain, swirl, orbit)
    float wave = 0;   // amplitude factor of the wave
    Vec3f pos, vel, acc;
    float lowX = 0, lowY = 0, lowZ = 0, highX = 0, highY = 0, highZ = 0;
    float age = 0;
    float rate = 0;  // the particle's own time rate
    float lifetime = 0;
    float fadeStart = 0;
    float alpha = 0;
    float sizeX = 0, sizeY = 0;  // billboard half-size factors
    Vec3f swirl;
    Vec3f color;

    // One update by the rule of a kind, its step g_particleStep x rate
    // (the bounce's a fixed half rate); -1 when the particle dies, else 0.
    // emitter is the emitter's position, cellWidth and cellHeight its
    // object's cell.
    int StepFountain();
    int StepSwirl(const Vec3f& emitter);
    int StepOrbit(const Vec3f& emitter);
    int StepBounce(const Vec3f& emitter, float cellWidth, float cellHeight);
    int StepCircuit(const Vec3f& emitter, float cellWidth, float cellHeight);
    int StepWave();
};

// An emitter attached to an object, started at its world position with ten
// particles; kind 4 (circuit) marks the current object.
class ParticleEmitter {
public:
    ParticleEmitter(int kind, int object);
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    // Removes the emitter's particles; called before it is deleted.
    void Clear();
    // Appends n particles built in one working record that each takes on
    // from the one before (their starts walk from the emitter); n, 0 for n < 1.
    int Emit(int n);
    // Follows the object, moves and removes the particles and emits new ones
    // (not while frozen), then draws them when draw is set (needs GL); the
    // number of particles.
    int Update(bool draw = true);
    // The particles as camera-facing quads in one batch (needs GL).
    void Draw() const;

    int kind;
    int object;
    bool frozen = false;  // its particles stand still; it is still drawn
    int count = 0;        // kept equal to particles.size()
    int texture = 0;      // index into g_particleTextures
    Vec3f pos;            // the object's position at the last update
    std::vector<Particle> particles;

private:
    // The object's cell size, the table's cell size without a group.
    void CellSize(float& width, float& height) const;
    // The particles drawn only inside the object's cell (stencil).
    void DrawClipped() const;
    bool m_emittedForMove = false;  // the last update emitted for a running move
};

// The ten particle textures (0 = not loaded); entry 6 is the star sprite.
extern unsigned g_particleTextures[10];
// g_tickNow at the last frame that found emitters, and that frame's step in
// units of 50 ms.
extern uint32_t g_particleLastTick;
extern float g_particleStep;

// Loads the particle textures not loaded yet and deletes every emitter.
void ParticlesInit();
// Deletes every emitter of g_particleEmitters and empties the vector.
void ParticlesClearAll();

// Steps and draws the particles; true while some are alive.
bool ParticlesDraw();
// The same frame without drawing: the clock, the skipped current-object
// emitter and every update.
bool ParticlesStep();
