/*
 * Steps and draws the particle emitters held in g_particleEmitters. ParticlesDraw and
 * ParticlesStep both run one frame. The frame turns the ticks since the last frame into
 * g_particleStep. Each emitter's Update then follows its object, advances every particle by the
 * step rule of the emitter's kind, drops those that return -1 and tops the cloud up. When drawing,
 * the blend and alpha state is set once around all emitters, and each emitter draws camera-facing
 * quads with one of the ten textures ParticlesInit loads, stencil-clipped to its object's cell
 * when g_camera.areaPerDistance is at least 1500.
 */
#include <GL/glew.h>

#include "opengl/Particles.h"

#include <cmath>

#include <QString>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "GLDrawer/GLDrawer.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/GLStateCache.h"
#include "sirelmain/MainState.h"

// GL texture names in the order of kTexturePaths; ParticlesInit fills the entries that are still
// 0.
unsigned g_particleTextures[10] = {};
uint32_t g_particleLastTick = 0;
float g_particleStep = 0;

namespace {

// Qt resource paths, one per entry of g_particleTextures, in the same order.
const char* const kTexturePaths[10] = {
        ":/SirelMain/0Data/light.bmp", ":/SirelMain/0Data/light.png",    ":/SirelMain/0Data/cloud.bmp",
        ":/SirelMain/0Data/star.bmp",  ":/SirelMain/0Data/spark.bmp",    ":/SirelMain/0Data/particle.bmp",
        ":/SirelMain/0Data/star1t.bmp", ":/SirelMain/0Data/star2t.bmp", ":/SirelMain/0Data/circle.bmp",
        ":/SirelMain/0Data/bubble.bmp",
};

float U() { return RandomUnit(); }

// a / b, or 0 where b is 0: a particle on an axis gets no push from it.
float Ratio(float a, float b) { return b != 0 ? a / b : 0.0f; }

// Also false while the position table is null, so callers may then index g_objPos[obj].
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount && g_objPos; }

// Null for an invalid object or while the group table is null.
const ClusterClass* GroupOf(int obj)
{
    return ValidObject(obj) && g_objGroup ? ClusterGroupAt(g_objGroup[obj]) : nullptr;
}

// Bounds are world coordinates, compared with the particle's world position, and each side counts
// only when its bound is nonzero. Only the fountain calls this: Emit sets lowZ to 0.001 as the
// floor's switch and puts the floor itself in highZ.
bool OutsideBounds(const Particle& p)
{
    return (p.lowX != 0 && p.pos.x < p.lowX) || (p.highX != 0 && p.pos.x > p.highX) ||
           (p.lowY != 0 && p.pos.y < p.lowY) || (p.highY != 0 && p.pos.y > p.highY) ||
           // The floor: switched on by lowZ, compared with highZ.
           (p.lowZ != 0 && p.pos.z < p.highZ);
}

// One frame of every emitter; draw: with their GL state and pictures.
bool Frame(bool draw)
{
    // With no emitter the clock is not advanced, so the next frame that has emitters measures its
    // step from the last frame that had any.
    if (g_particleEmitters.empty()) return false;
    // Unsigned: the tick may wrap; a long pause makes one long step.
    g_particleStep = float(uint32_t(g_tickNow - g_particleLastTick)) / 50.0f;
    // Example: 100 ticks since the last frame give a step of 2.0, and a wrap from 4294967290 to 5
    // gives an unsigned difference of 11, a step of 0.22.
    g_particleLastTick = g_tickNow;
    // State shared by every emitter is set once here: the depth test and depth writes are off, so
    // particles never hide each other, and the alpha test drops fragments whose alpha is at most
    // 0.5.
    if (draw) {
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLStateDisable(GL_DEPTH_TEST);
        GLStateDepthMask(false);
        GLStateEnable(GL_ALPHA_TEST);
        GLStateAlphaFunc(GL_GREATER, 0.5f);
        GLStateEnable(GL_TEXTURE_2D);
        GLStateEnable(GL_BLEND);
        // g_colorMode adds the particles onto the picture; otherwise GL_ZERO, GL_DST_ALPHA ignores
        // the source colour and scales what is already there by its own alpha.
        if (g_colorMode)
            GLStateBlendFunc(GL_ONE, GL_ONE);
        else
            GLStateBlendFunc(GL_ZERO, GL_DST_ALPHA);
    }
    // Becomes true once any updated emitter still holds particles; emitters skipped for the
    // current object do not count.
    bool live = false;
    for (ParticleEmitter* e : g_particleEmitters) {
        if (!e) continue;
        // The current object seen from close by shows without its mark.
        if (g_currentObject >= 0 && e->object == g_currentObject && g_camera.distance <= 100) continue;
        if (e->Update(draw) != 0) live = true;
    }
    if (draw) {
        GLStateDepthMask(true);
        GLStateDisable(GL_BLEND);
        GLStateDisable(GL_ALPHA_TEST);
        GLStateDisable(GL_TEXTURE_2D);
        GLStateEnable(GL_DEPTH_TEST);
    }
    return live;
}

}  // namespace

// ---------------------------------------------------------------- step rules

int Particle::StepFountain()
{
    // The step scales only the motion, while age grows by rate on every call, so lifetime counts
    // calls. Example: with rate 0.5, fadeStart 30 and lifetime 50, the fade starts at call 61 and
    // the particle dies at call 101.
    const float s = g_particleStep * rate;
    vel += acc * (s * force);
    pos += vel * s;
    age += rate;
    // Under the modulating texture and the 0.5 alpha test, a particle that starts at alpha 1 stops
    // being drawn after about 25 fading calls.
    if (age > fadeStart) alpha -= 0.02f;
    return age > lifetime || OutsideBounds(*this) ? -1 : 0;
}

int Particle::StepSwirl(const Vec3f& emitter)
{
    const float s = g_particleStep * rate;
    Vec3f r = pos - emitter;
    const Vec3f before = r;
    const float rho = std::sqrt(r.x * r.x + r.y * r.y);
    const float a = swirl.x, b = swirl.y, c = swirl.z;
    // Horizontally, a pulls towards the emitter's vertical axis and b pushes along the
    // anticlockwise tangent, both as unit directions times force; vertically there is a constant
    // lift of force times c. At rho 0, Ratio gives no horizontal push.
    acc = Vec3f(Ratio((-a * r.x - b * r.y) * force, rho), Ratio((b * r.x - a * r.y) * force, rho), force * c);
    vel += acc * s;
    r += vel * s;
    age += rate;
    if (age > fadeStart) alpha -= 0.05f;
    // A squared speed above 50, a speed of about 7.07, kills the particle.
    if (age > lifetime || vel.LengthSq() > 50) return -1;
    // rho is the distance before this move. Past the radius highX, the move is redone from before,
    // with the horizontal velocity set perpendicular to the moved offset: its length |v|/1.1
    // scaled by the moved offset's distance over rho.
    if (rho > highX) {
        // Back onto the circle: the speed in the plane turned tangential.
        const float w = std::sqrt(vel.x * vel.x + vel.y * vel.y) / 1.1f;
        vel.x = Ratio(-r.y * w, rho);
        vel.y = Ratio(r.x * w, rho);
        r.x = before.x + vel.x * s;
        r.y = before.y + vel.y * s;
        r.z = before.z + vel.z * s;
    }
    // Climbing past highZ above the emitter starts the fade at once, and raising highZ by 1000
    // keeps this from firing again. At 0.05 per call, alpha reaches 0.5 after about 10 calls.
    if (highZ != 0 && r.z > highZ) {
        age = fadeStart;
        highZ = r.z + 1000;
    }
    pos = r + emitter;
    return 0;
}

int Particle::StepOrbit(const Vec3f& emitter)
{
    const float s = g_particleStep * rate;
    vel += acc * (s * force);
    pos += vel * s;
    // acc is set after the move, so the next call's pull comes from this call's position. The
    // first call uses Emit's unit pull instead.
    acc = emitter - pos;  // a spring towards the emitter
    age += rate;
    // A squared distance above 2000, about 44.7 units from the emitter, kills the particle.
    return age > lifetime || (emitter - pos).LengthSq() > 2000 ? -1 : 0;
}

int Particle::StepBounce(const Vec3f& emitter, float cellWidth, float cellHeight)
{
    // A component past the half cell size is clamped back and its velocity flipped. The clamp
    // comes before the move, so a particle can end a call up to one move outside the cell.
    Vec3f r = pos - emitter;
    const float hw = cellWidth / 2, hh = cellHeight / 2;
    if (r.x > hw) {
        r.x = hw;
        vel.x = -vel.x;
    }
    if (r.x < -hw) {
        r.x = -hw;
        vel.x = -vel.x;
    }
    if (r.y > hh) {
        r.y = hh;
        vel.y = -vel.y;
    }
    if (r.y < -hh) {
        r.y = -hh;
        vel.y = -vel.y;
    }
    // Moves by half of rate per call regardless of g_particleStep; age is untouched, so bounce
    // particles never die.
    r += vel * (rate * 0.5f);
    pos = r + emitter;
    return 0;
}

int Particle::StepCircuit(const Vec3f& emitter, float cellWidth, float cellHeight)
{
    const float s = g_particleStep * rate;
    Vec3f r = pos - emitter;
    const float hw = cellWidth / 2, hh = cellHeight / 2;
    // Clockwise along the edge; each test sees the ones before.
    if (r.y > hh) {
        r.y = hh;
        // Moves right along the top at cellWidth / g_cellWidth, which is 1 for a cell of the
        // table's size.
        vel.x = Ratio(cellWidth, g_cellWidth);
        vel.y = 0;
    }
    if (r.y < -hh) {
        r.y = -hh;
        vel.x = -Ratio(cellWidth, g_cellWidth);
        vel.y = 0;
    }
    // At a corner the later test wins: past the top right, the top test sets +x and this test
    // turns it downwards.
    if (r.x > hw) {
        r.x = hw;
        vel.x = 0;
        vel.y = -Ratio(cellHeight, g_cellHeight);
    }
    if (r.x < -hw) {
        r.x = -hw;
        vel.x = 0;
        vel.y = Ratio(cellHeight, g_cellHeight);
    }
    // Never dies, and age stays unchanged.
    r += vel * s;
    pos = r + emitter;
    return 0;
}

int Particle::StepWave()
{
    const float s = g_particleStep * rate;
    // The sines repeat every 60 world units of x (for the y pull) and of z (for the z pull).
    // Example: at x = 15 the y pull is sin(pi/2 + 0.72) times m, about 0.75m.
    const float m = wave * 0.29f;
    acc.y = std::sin(pos.x * 6.2831855f / 60 + 0.72f) * m;
    acc.z = std::sin(pos.z * 6.2831855f / 60 + 0.72f) * m;
    vel += acc * s;
    pos += vel * s;
    age += rate;
    if (age > fadeStart) alpha -= 0.05f;
    // The lifetime is checked before the bands, so a particle past its lifetime dies even if it
    // has also left a band.
    if (age > lifetime) return -1;
    // Leaving the band starts the fade once: the band then moves far away.
    if ((lowY != 0 && pos.y < lowY) || (highY != 0 && pos.y > highY)) {
        age = fadeStart;
        lowY -= 10000;
        highY += 10000;
    }
    // Same rule for z; both bands are world coordinates, -60 to 60 as set by Emit.
    if ((lowZ != 0 && pos.z < lowZ) || (highZ != 0 && pos.z > highZ)) {
        age = fadeStart;
        lowZ -= 10000;
        highZ += 10000;
    }
    return 0;
}

// ---------------------------------------------------------------- emitters

ParticleEmitter::ParticleEmitter(int kind_, int object_) : kind(kind_), object(object_)
{
    // Draw binds texture 0 for an index outside 0..9.
    texture = RandomInt(0, 9);
    // An invalid object leaves pos at its default, and the first ten particles start there.
    if (ValidObject(object)) pos = g_objPos[object];
    Emit(10);
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::Clear()
{
    particles.clear();
    // Frees the storage as well as the elements.
    particles.shrink_to_fit();
    count = 0;
}

void ParticleEmitter::CellSize(float& width, float& height) const
{
    const ClusterClass* g = GroupOf(object);
    width = g ? g->cellWidth : g_cellWidth;
    height = g ? g->cellHeight : g_cellHeight;
}

int ParticleEmitter::Emit(int n)
{
    // Appends nothing and returns 0.
    if (n < 1) return 0;
    float cw = 0, ch = 0;
    CellSize(cw, ch);
    // One working record for the batch: every particle starts from the one
    // before, so the starts walk away from the emitter.
    Particle w;
    w.pos = pos;
    w.wave = 1;
    // Switches on the fountain's floor test; the wave overrides this value below.
    w.lowZ = 0.001f;
    w.lifetime = 50;
    w.fadeStart = 30;
    w.alpha = 1;
    particles.reserve(particles.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        // These fields are redrawn for each particle whatever the kind; the circuit then replaces
        // pos, rate and size.
        w.force = 2 * U();
        w.pos.x += 1 - 2 * U();
        w.pos.y += 1 - 2 * U();
        w.rate = 0.5f * U() + 0.05f;
        w.sizeX = w.sizeY = 5 * U();
        w.color.x = U();
        w.color.y = U();
        w.color.z = U();
        switch (kind) {
        case kParticleFountain:
            w.highZ = -10 * U();  // the floor
            w.vel.x = 1 - 2 * U();
            w.vel.y = 1 - 2 * U();
            w.vel.z = 0.1f;
            w.acc.z = -1;
            break;
        case kParticleSwirl: {
            // A third of the cell width: the radius at which StepSwirl turns particles back.
            w.highX = cw / 3;  // the radius
            w.highZ = 10;
            const float g = 3 * U();
            // About the world origin, not the emitter.
            const float r = std::sqrt(w.pos.x * w.pos.x + w.pos.y * w.pos.y);
            // Tangential speed g; a start on the z axis gets no horizontal speed.
            w.vel.x = Ratio(-w.pos.y * g, r);
            w.vel.y = Ratio(w.pos.x * g, r);
            w.vel.z = 2 * U();
            w.swirl.x = U();
            w.swirl.y = U();
            w.swirl.z = 0.1f * U();
            break;
        }
        case kParticleOrbit: {
            w.force = 0.2f * U();
            // Offsets of 5 - 8U() on all three axes add to the walk; d is the start's offset from
            // the emitter.
            w.pos.x += 5 - 8 * U();
            w.pos.y += 5 - 8 * U();
            w.pos.z += 5 - 8 * U();
            const Vec3f d = w.pos - pos;
            const float v = 1 - 2 * U();
            // v picks one of four directions built from d: (-d.y, d.x, 0) or (d.y, -d.x, 0) for v
            // < 0, otherwise (-d.y, 0, d.x) or (d.y, 0, -d.x). The chosen direction is normalised,
            // and a zero d gives zero velocity.
            if (v < -0.5f)
                w.vel = Vec3f(-d.y, d.x, 0);
            else if (v < 0)
                w.vel = Vec3f(d.y, -d.x, 0);
            else if (v > 0.5f)
                w.vel = Vec3f(-d.y, 0, d.x);
            else
                w.vel = Vec3f(d.y, 0, -d.x);
            const float speed = w.vel.Length();
            w.vel = speed > 0 ? w.vel / speed : Vec3f();
            const float distance = d.Length();
            w.acc = distance > 0 ? -d / distance : Vec3f();
            break;
        }
        case kParticleBounce:
            w.vel.x = 1 - 2 * U();
            w.vel.y = 1 - 2 * U();
            w.vel.z = 0;
            break;
        case kParticleCircuit: {
            // Starts on the bottom edge f units left of the right corner, moving left, which is
            // clockwise. Example: for n = 10 and i = 5, f = 1.5 and the size is 3.5. The new pos
            // discards the walk.
            w.rate = 0.3f;
            w.vel = Vec3f(-Ratio(cw, g_cellWidth), 0, 0);
            const float f = 3.0f * float(i) / float(n);
            w.sizeX = w.sizeY = 2 + f;
            w.pos = Vec3f(pos.x + cw / 2 - f, pos.y - ch / 2, pos.z);
            break;
        }
        case kParticleWave:
            w.vel = Vec3f(5, 0, 0);
            w.wave = 15 * U();
            w.force = 5 * U();
            w.lowY = w.lowZ = -60;
            w.highY = w.highZ = 60;
            break;
        default:
            break;
        }
        particles.push_back(w);
        ++count;
    }
    return n;
}

int ParticleEmitter::Update(bool draw)
{
    // Reset on each call, so the clipped draw is skipped only in a frame that emitted for a move.
    m_emittedForMove = false;
    // Nothing moves or draws, and count is left as it is; returning 0 keeps this emitter from
    // counting as alive.
    if (!ValidObject(object)) return 0;
    pos = g_objPos[object];
    if (!frozen) {
        float cw = 0, ch = 0;
        CellSize(cw, ch);
        size_t kept = 0;
        // Survivors are copied down in order over the dead ones, then the vector is cut to their
        // number.
        for (Particle& p : particles) {
            int fate = 0;
            switch (kind) {
            case kParticleFountain: fate = p.StepFountain(); break;
            case kParticleSwirl: fate = p.StepSwirl(pos); break;
            case kParticleOrbit: fate = p.StepOrbit(pos); break;
            case kParticleBounce: fate = p.StepBounce(pos, cw, ch); break;
            case kParticleCircuit: fate = p.StepCircuit(pos, cw, ch); break;
            case kParticleWave: fate = p.StepWave(); break;
            default: break;
            }
            if (fate == 0) particles[kept++] = p;
        }
        particles.resize(kept);
        count = int(kept);
        // Bounce and circuit keep their first ten for good.
        if (kind != kParticleBounce && kind != kParticleCircuit) {
            // One new particle per update while there are fewer than 20, plus ten while the
            // object's animation frame is behind its end.
            if (count < 20) Emit(1);
            if (g_objAnimFrame && g_objAnimEnd && g_objAnimFrame[object] < g_objAnimEnd[object]) {
                Emit(10);
                m_emittedForMove = true;
            }
        }
    }
    if (draw) {
        if (g_camera.areaPerDistance >= 1500 && !m_emittedForMove)
            DrawClipped();
        else
            Draw();
    }
    return count;
}

void ParticleEmitter::Draw() const
{
    // Modulate multiplies the texture by each particle's colour and alpha, so fading lowers what
    // the alpha test sees.
    glBindTexture(GL_TEXTURE_2D, texture >= 0 && texture < 10 ? g_particleTextures[texture] : 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(1, 1, 1);
    // 0.3 up to a distance of 150, then distance / 500, e.g. 1.0 at 500.
    const float k = g_camera.distance >= 150 ? g_camera.distance / 500 : 0.3f;
    // Every particle is drawn one lift unit above its place.
    const Vec3f origin(pos.x, pos.y, pos.z - g_camera.depthUnitFine);
    glPushMatrix();
    glTranslatef(pos.x, pos.y, pos.z);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // After the translation, the rows of the modelview's rotation part are the camera's right and
    // up in world axes, so every quad faces the camera. Vertices relative to origin land at p.pos,
    // lifted by depthUnitFine in z.
    const Vec3f right(m[0], m[4], m[8]), up(m[1], m[5], m[9]);
    glBegin(GL_QUADS);
    for (const Particle& p : particles) {
        glColor4f(p.color.x, p.color.y, p.color.z, p.alpha);
        const Vec3f c = p.pos - origin;
        const float sx = k * p.sizeX, sy = k * p.sizeY;
        auto corner = [&](const Vec3f& o, float u, float v) {
            glTexCoord2f(u, v);
            glVertex3f(c.x + o.x * sx, c.y + o.y * sy, c.z + o.z * sy);
        };
        corner(-(right + up), 0, 0);
        corner(right - up, 1, 0);
        corner(right + up, 1, 1);
        corner(up - right, 0, 1);
    }
    glEnd();
    glPopMatrix();
}

void ParticleEmitter::DrawClipped() const
{
    // No group gives the empty box, which leads to a plain draw.
    const ClusterClass* g = GroupOf(object);
    const Box3f b = g ? g->ObjectBox(object) : Box3f::Empty();
    // Without a cell there is nothing to clip to.
    if (b.IsEmpty()) {
        Draw();
        return;
    }
    auto cell = [&b] {
        // The marks pass the alpha test whatever colour the particles left.
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(b.minX, b.minY, b.minZ + 0.2f);
        glVertex3f(b.maxX, b.minY, b.minZ + 0.2f);
        glVertex3f(b.maxX, b.maxY, b.maxZ + 0.2f);
        glVertex3f(b.minX, b.maxY, b.minZ + 0.2f);
        glEnd();
    };
    // Pass one writes 1 into the stencil over the cell quad, with colour writes off and texturing
    // off so no texture affects its alpha.
    GLStateEnable(GL_STENCIL_TEST);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateStencilFunc(GL_ALWAYS, 1, 1);
    GLStateStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    cell();

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Pass two draws the particles only where the stencil holds 1, that is, inside the cell on
    // screen.
    GLStateStencilFunc(GL_EQUAL, 1, 1);
    GLStateStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    GLStateEnable(GL_TEXTURE_2D);
    Draw();
    GLStateDisable(GL_TEXTURE_2D);

    // The mark is cleared again.
    GLStateStencilFunc(GL_ALWAYS, 1, 1);
    // Zeroing over the same quad leaves no 1 behind for the next emitter's test.
    GLStateStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    cell();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Leaves texturing on and the stencil test off, the state Frame set up for the next emitter.
    GLStateEnable(GL_TEXTURE_2D);
    GLStateDisable(GL_STENCIL_TEST);
}

// ---------------------------------------------------------------- all emitters

void ParticlesInit()
{
    // Only entries that are still 0 are loaded, so repeated calls reuse the loaded textures.
    for (int k = 0; k < 10; ++k)
        if (g_particleTextures[k] == 0) g_particleTextures[k] = LoadTexture(QString::fromLatin1(kTexturePaths[k]));
    ParticlesClearAll();
}

void ParticlesClearAll()
{
    // Each non-null emitter is cleared and deleted; null entries are skipped.
    for (ParticleEmitter* e : g_particleEmitters) {
        if (!e) continue;
        e->Clear();
        delete e;
    }
    g_particleEmitters.clear();
}

// Both calls advance the shared clock, so if both run in one frame, the second gets only the ticks
// between the two.
bool ParticlesDraw() { return Frame(true); }

bool ParticlesStep() { return Frame(false); }
