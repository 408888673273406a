// Particles without GL: the frame clock, the emitters' births, the step
// rules of each kind and their edge cases, with the project generator
// seeded.  Their pictures: Particles_gltest.cpp.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "opengl/Particles.h"
#include "platform/Platform.h"
#include "src/Cluster/ClusterFixture.h"

namespace {

class Particles : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        clustertest::Start(4);
        ProjectSrand(7);
        m_group = clustertest::NewGroup(false, "A");
        for (int obj = 0; obj < 3; ++obj) {
            m_group->AddObject(obj, false, false, -1);
            g_objGroup[obj] = m_group->id;
            g_objPos[obj] = Centre(obj);
        }
        g_objGroup[3] = -1;  // no group
        g_camera.distance = 400;
        g_camera.areaPerDistance = 0;
        g_currentObject = -1;
        g_tickNow = 1000;
        g_particleLastTick = 950;
    }
    void TearDown() override
    {
        ParticlesClearAll();
        clustertest::Test::TearDown();
    }
    Vec3f Centre(int obj) const
    {
        const Box3f b = m_group->ObjectBox(obj);
        return Vec3f((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, b.minZ);
    }
    ParticleEmitter* Add(int kind, int obj)
    {
        g_particleEmitters.push_back(new ParticleEmitter(kind, obj));
        return g_particleEmitters.back();
    }
    // One frame 50 ms after the last: a step of 1.
    bool Frame()
    {
        g_tickNow += 50;
        return ParticlesStep();
    }
    static bool Finite(const Particle& p)
    {
        for (float v : {p.pos.x, p.pos.y, p.pos.z, p.vel.x, p.vel.y, p.vel.z, p.acc.x, p.acc.y, p.acc.z})
            if (!std::isfinite(v)) return false;
        return true;
    }

    ClusterClass* m_group = nullptr;
};

}  // namespace

// No emitter: no frame, the clock untouched; the next frame with emitters
// takes the whole time since the last as one step, wrap-around included.
TEST_F(Particles, TheClockRunsOnlyWithEmitters)
{
    g_particleLastTick = 1000;
    g_tickNow = 9000;
    EXPECT_FALSE(ParticlesStep());
    EXPECT_FALSE(ParticlesDraw());  // without GL calls too
    EXPECT_EQ(g_particleLastTick, 1000u);
    Add(kParticleBounce, 0);
    EXPECT_TRUE(ParticlesStep());
    EXPECT_FLOAT_EQ(g_particleStep, 160);  // 8 s at once: the step is not limited
    EXPECT_EQ(g_particleLastTick, 9000u);
    g_particleLastTick = 0xFFFFFF00u;
    g_tickNow = 0x100;
    ParticlesStep();
    EXPECT_FLOAT_EQ(g_particleStep, 512.0f / 50);
}

// The first circuit batch stands 0.3 apart on the bottom edge from the
// right-hand corner, sizes 2 to 4.7, running left; every texture index is
// one of the ten; the seeded generator gives the same particles again.
TEST_F(Particles, EmittersAreBornAsTheirKindSays)
{
    const Box3f cell = m_group->ObjectBox(1);
    ParticleEmitter* circuit = Add(kParticleCircuit, 1);
    ASSERT_EQ(circuit->count, 10);
    ASSERT_EQ(circuit->particles.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Particle& p = circuit->particles[size_t(i)];
        EXPECT_NEAR(p.pos.x, cell.maxX - 0.3f * float(i), 1e-4);
        EXPECT_NEAR(p.pos.y, cell.minY, 1e-4);
        EXPECT_NEAR(p.sizeX, 2 + 0.3f * float(i), 1e-5);
        EXPECT_EQ(p.sizeX, p.sizeY);
        EXPECT_EQ(p.vel, Vec3f(-m_group->cellWidth / g_cellWidth, 0, 0));
        EXPECT_FLOAT_EQ(p.rate, 0.3f);
        EXPECT_EQ(p.alpha, 1.0f);
    }
    for (int k = 0; k < 200; ++k) {
        ParticleEmitter e(k % 6, 0);
        EXPECT_GE(e.texture, 0);
        EXPECT_LE(e.texture, 9);
        EXPECT_EQ(e.count, 10);
    }
    ProjectSrand(11);
    ParticleEmitter a(kParticleSwirl, 2);
    ProjectSrand(11);
    ParticleEmitter b(kParticleSwirl, 2);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(a.particles[i].pos, b.particles[i].pos);
    // The starts walk away from the emitter: each within 1 of the one before.
    for (size_t i = 1; i < 10; ++i) {
        EXPECT_LE(std::fabs(a.particles[i].pos.x - a.particles[i - 1].pos.x), 1.0f);
        EXPECT_LE(std::fabs(a.particles[i].pos.y - a.particles[i - 1].pos.y), 1.0f);
    }
}

// Bounce and circuit keep their ten forever; when the object moves, each
// step clamps them into (bounce) or onto the edge of (circuit) its cell.
TEST_F(Particles, BounceAndCircuitKeepTenInTheMovedCell)
{
    ParticleEmitter* bounce = Add(kParticleBounce, 0);
    ParticleEmitter* circuit = Add(kParticleCircuit, 1);
    const float hw = m_group->cellWidth / 2, hh = m_group->cellHeight / 2;
    for (int frame = 0; frame < 600; ++frame) {
        if (frame == 300) {
            g_objPos[0] += Vec3f(40, -25, 3);
            g_objPos[1] += Vec3f(-35, 60, 0);
        }
        ASSERT_TRUE(Frame());
        ASSERT_EQ(bounce->count, 10);
        ASSERT_EQ(circuit->count, 10);
        ASSERT_EQ(bounce->particles.size(), 10u);
        for (const Particle& p : bounce->particles) {
            const Vec3f r = p.pos - g_objPos[0];
            // Clamped, then one half-rate step of at most 0.55 x |vel| <= 0.78.
            ASSERT_LE(std::fabs(r.x), hw + 0.8f) << frame;
            ASSERT_LE(std::fabs(r.y), hh + 0.8f) << frame;
        }
        for (const Particle& p : circuit->particles) {
            const Vec3f r = p.pos - g_objPos[1];
            const float step = 0.3f * std::max(m_group->cellWidth / g_cellWidth, m_group->cellHeight / g_cellHeight);
            ASSERT_LE(std::fabs(r.x), hw + step + 1e-3f) << frame;
            ASSERT_LE(std::fabs(r.y), hh + step + 1e-3f) << frame;
            // On an edge: a side's line or the top or bottom.
            const bool onEdge = std::fabs(std::fabs(r.x) - hw) < step + 1e-3f || std::fabs(std::fabs(r.y) - hh) < step + 1e-3f;
            ASSERT_TRUE(onEdge) << frame << " " << r.x << " " << r.y;
        }
    }
}

// The step rules' edge cases, one particle each.
TEST_F(Particles, StepRulesAtTheirEdges)
{
    g_particleStep = 1;
    // A fountain particle is not caught by z < 0.001 (lowZ only switches the
    // floor test on); it dies below its floor or by age.
    Particle f;
    f.lowZ = 0.001f;
    f.highZ = -5;
    f.rate = 0.1f;
    f.lifetime = 50;
    f.fadeStart = 30;
    f.pos = Vec3f(0, 0, -1);
    EXPECT_EQ(f.StepFountain(), 0);
    f.pos.z = -5.5f;
    EXPECT_EQ(f.StepFountain(), -1);
    f.pos.z = 0;
    f.age = 50;
    EXPECT_EQ(f.StepFountain(), -1);

    // A wave particle leaving the band |y| <= 60 starts fading once.
    Particle w;
    w.wave = 1;
    w.rate = 0.2f;
    w.lifetime = 50;
    w.fadeStart = 30;
    w.alpha = 1;
    w.lowY = w.lowZ = -60;
    w.highY = w.highZ = 60;
    w.pos = Vec3f(0, 61, 0);
    EXPECT_EQ(w.StepWave(), 0);
    EXPECT_FLOAT_EQ(w.age, 30);
    EXPECT_EQ(w.StepWave(), 0);
    EXPECT_EQ(w.StepWave(), 0);
    EXPECT_FLOAT_EQ(w.age, 30.4f);  // not caught again
    EXPECT_FLOAT_EQ(w.alpha, 0.9f);

    // Swirl and orbit particles on their emitter's axis stay finite.
    const Vec3f e(3, 4, 0);
    Particle s;
    s.force = 1;
    s.rate = 0.5f;
    s.lifetime = 50;
    s.fadeStart = 30;
    s.highX = 10;
    s.swirl = Vec3f(0.5f, 0.5f, 0.05f);
    s.pos = e;
    EXPECT_EQ(s.StepSwirl(e), 0);
    EXPECT_TRUE(Finite(s));
    Particle o;
    o.force = 0.1f;
    o.rate = 0.5f;
    o.lifetime = 50;
    o.pos = e;
    EXPECT_EQ(o.StepOrbit(e), 0);
    EXPECT_TRUE(Finite(o));
    // A swirl particle beyond its radius goes back onto the circle.
    s = Particle();
    s.rate = 0.5f;
    s.lifetime = 50;
    s.fadeStart = 30;
    s.highX = 2;
    s.pos = e + Vec3f(3, 0, 0);
    s.vel = Vec3f(0, 1, 0);
    EXPECT_EQ(s.StepSwirl(e), 0);
    EXPECT_NEAR(std::hypot(s.pos.x - e.x, s.pos.y - e.y), 3.0, 0.05);
}

// Below 20 particles one is emitted per frame, ten more while the object
// moves; frozen emitters stand still and still count as live; the current
// object's emitter is left out while the camera is within 100.
TEST_F(Particles, EmissionFreezingAndTheCurrentObject)
{
    // Wave particles live 90 frames at least: none dies here.
    ParticleEmitter* wave = Add(kParticleWave, 0);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(wave->count, 11);
    g_objAnimFrame[0] = 3;
    g_objAnimEnd[0] = 20;
    Frame();
    EXPECT_EQ(wave->count, 22);
    g_objAnimFrame[0] = 10000;
    Frame();
    EXPECT_EQ(wave->count, 22);  // 20 or more: nothing new

    wave->frozen = true;
    const std::vector<Particle> still = wave->particles;
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(Frame());
    ASSERT_EQ(wave->particles.size(), still.size());
    for (size_t i = 0; i < still.size(); ++i) EXPECT_EQ(wave->particles[i].pos, still[i].pos);

    ParticlesClearAll();
    ParticleEmitter* mark = Add(kParticleCircuit, 2);
    g_currentObject = 2;
    const Vec3f first = mark->particles[0].pos;
    g_camera.distance = 100;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(mark->particles[0].pos, first);
    g_camera.distance = 101;
    EXPECT_TRUE(Frame());
    EXPECT_NE(mark->particles[0].pos, first);
}

// Emitters at the world origin, without a group or of an object the table
// no longer has: every kind runs for hundreds of frames without a NaN.
TEST_F(Particles, NoNaNAtTheOriginOrWithoutAGroup)
{
    g_objPos[0] = Vec3f(0, 0, 0);
    g_objPos[3] = Vec3f(0, 0, 0);
    for (int kind = 0; kind < 6; ++kind) {
        Add(kind, 0);
        Add(kind, 3);
    }
    ParticleEmitter* gone = Add(kParticleFountain, 9);
    EXPECT_EQ(gone->count, 10);
    for (int frame = 0; frame < 400; ++frame) {
        Frame();
        for (const ParticleEmitter* e : g_particleEmitters)
            for (const Particle& p : e->particles) ASSERT_TRUE(Finite(p)) << e->kind << " " << e->object << " " << frame;
    }
    EXPECT_EQ(gone->Update(false), 0);
}
