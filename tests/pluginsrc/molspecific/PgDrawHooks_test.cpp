// The drawing hooks' logic without GL: new group colours, the background
// cosine, the atom lasso and the views' plug-in state.
#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/RWMol.h>

#include "Camera/Camera.h"
#include "ColorPicker/HsvRgb.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"
#include "tomove/Lasso.h"

namespace {

// One object whose molecule has atoms at the given 2D points.
void OneMolecule(const std::vector<std::pair<double, double>>& atoms)
{
    // Tears down any earlier table and store first, so each call leaves exactly one object: its
    // attributes, table slot and store entry are all sized to one before slot 0 is filled.
    ObjectTableFree();
    MolStoreClear(0);
    g_objAttribs.assign(1, {});
    ObjectTableAlloc(1);
    g_objCount = 1;
    MolStoreResize(1);
    auto* mol = new RDKit::RWMol;
    auto* conf = new RDKit::Conformer(unsigned(atoms.size()));
    for (size_t i = 0; i < atoms.size(); ++i) {
        // RDKit's addAtom with takeOwnership true keeps this atom rather than copying it; every
        // atom is a carbon, because only the positions matter to the lasso.
        mol->addAtom(new RDKit::Atom(6), false, true);
        conf->setAtomPos(unsigned(i), RDGeom::Point3D(atoms[i].first, atoms[i].second, 0));
    }
    // The conformer gets one position per atom, so it is sized from the point list, and assignId
    // true gives it an id inside the molecule.
    mol->addConformer(conf, true);
    g_molStore[0] = mol;
    // SelectedAtoms dereferences g_atomSelection[obj], so the selection must exist before any
    // lasso runs.
    ObjAtomSelectionNew(0);
}

void SquareLasso(float x0, float y0, float x1, float y1)
{
    // The square is closed by repeating its first corner, which gives five points; g_lassoCount
    // must match that length.
    g_lassoPoints = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    g_lassoCount = 5;
}

std::vector<unsigned> SelectedAtoms(int obj)
{
    std::vector<unsigned> out;
    const ExplicitBitVect& bits = *g_atomSelection[obj];
    // Bits are read in ascending order, so the expected atom lists in the cases are written
    // sorted.
    for (unsigned i = 0; i < bits.getNumBits(); ++i)
        if (bits.getBit(i)) out.push_back(i);
    return out;
}

}  // namespace

TEST(PgGroupColours, RandomHueAtTheOptionsSaturationOrWhite)
{
    g_colorMode = true;
    for (const float saturation : {0.3f, 0.65f, 1.0f}) {
        g_opt.groupSaturation = saturation;
        for (const uint32_t seed : {1u, 7u, 4711u}) {
            // Reseeding with the same seed before Pg_NewGroupColor makes the test expect that its
            // first draw equals the hue drawn here.
            ProjectSrand(seed);
            const float hue = RandomFloat(0, 360);
            ProjectSrand(seed);
            float rgba[4];
            Pg_NewGroupColor(rgba);
            float h = 0, s = 0, v = 0;
            RgbToHsv(rgba[0], rgba[1], rgba[2], h, s, v);
            EXPECT_NEAR(h, hue, 0.01) << seed;
            EXPECT_GE(h, 0);
            EXPECT_LE(h, 360);
            // Value stays 1 and only the saturation follows the option, so 0.3, 0.65 and 1.0 each
            // come back unchanged.
            EXPECT_NEAR(s, saturation, 1e-5);
            EXPECT_FLOAT_EQ(v, 1);
            EXPECT_FLOAT_EQ(rgba[3], 1);
            ProjectSrand(seed);
            Pg_NewGroupColorStrong(rgba);
            RgbToHsv(rgba[0], rgba[1], rgba[2], h, s, v);
            EXPECT_NEAR(h, hue, 0.01);
            // The strong colour keeps the same hue, but its saturation is 0.8 whatever
            // g_opt.groupSaturation holds.
            EXPECT_NEAR(s, 0.8, 1e-5);
        }
    }
    g_colorMode = false;
    float rgba[4] = {0, 0, 0, 0}, strong[4] = {0, 0, 0, 0};
    Pg_NewGroupColor(rgba);
    Pg_NewGroupColorStrong(strong);
    // With colour mode off, each channel of the two colours is expected to sum to 2, so both must
    // be 1 wherever either one is.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rgba[k] + strong[k], 2.0f) << k;

    const std::array<float, 3> c = Pg_CosineColor(0);
    EXPECT_FLOAT_EQ(c[0], 1);
    // At argument 0 each channel is 0.5 cos(phase) + 0.5; red has phase 0 and gives 1, green gives
    // about 0.905 and blue about 0.655.
    EXPECT_NEAR(c[1], 0.5 * std::cos(0.628318) + 0.5, 1e-5);
    EXPECT_NEAR(c[2], 0.5 * std::cos(1.256636) + 0.5, 1e-5);
}

TEST(LassoAtoms, SelectsExactlyTheAtomsInsideAsTheObjectIsDrawn)
{
    // A 2D molecule drawn at (10, 20) with scale 2: atom k lands at (10, 20) + 2 x its point.
    OneMolecule({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    g_objPos[0] = Vec3f(10, 20, 0);
    g_objScale[0] = Vec3f(2, 2, 2);
    // The zoom multiplies the drawn offset from the object position as well, so atom 1 lands at 10
    // + 2 x 1 x 1 = 12 here and at 14 with zoom 2.
    g_molZoom = 1;
    struct Case {
        const char* what;
        Quatf rotation;
        float zoom;
        std::array<float, 4> lasso;  // x0, y0, x1, y1
        std::vector<unsigned> atoms;
    };
    // With h = sqrt(0.5) in two components the quaternion has unit length; the case comments give
    // the turn it produces.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"right half", Quatf(), 1, {10.5f, 17, 13, 23}, {1}},
        {"upper left", Quatf(), 1, {7, 19.5f, 10.5f, 23}, {0, 2, 3}},
        {"everything", Quatf(), 1, {5, 15, 15, 25}, {0, 1, 2, 3, 4}},
        {"nothing", Quatf(), 1, {30, 30, 40, 40}, {}},
        // Turned 90 degrees about z: atom 1 (1, 0) is drawn at (10, 22), atom 4 at (12, 20).
        {"turned, top", Quatf(h, 0, 0, h), 1, {9, 21, 11, 23}, {1}},
        {"turned, right", Quatf(h, 0, 0, h), 1, {11, 19, 13, 21}, {4}},
        // g_molZoom 2 puts atom 1 at (14, 20).
        {"zoomed", Quatf(), 2, {13, 19, 15, 21}, {1}},
    };
    for (const Case& c : cases) {
        g_objRotation[0] = c.rotation;
        g_molZoom = c.zoom;
        SquareLasso(c.lasso[0], c.lasso[1], c.lasso[2], c.lasso[3]);
        // Each case expects only its own atoms, and "nothing" expects an empty list after earlier
        // hits, so every call replaces the previous selection.
        ObjLassoAtoms(0);
        EXPECT_EQ(SelectedAtoms(0), c.atoms) << c.what;
    }
    g_molZoom = 1;

    // A selection shorter than the molecule is read only as far as it goes;
    // objects outside the table are ignored.
    delete g_atomSelection[0];
    // All five atoms fall inside the next square, but this two-bit selection can hold only atoms 0
    // and 1.
    g_atomSelection[0] = new ExplicitBitVect(2);
    g_objRotation[0] = Quatf();
    SquareLasso(5, 15, 15, 25);
    ObjLassoAtoms(0);
    EXPECT_EQ(SelectedAtoms(0), (std::vector<unsigned>{0, 1}));
    // Object 1 and object -1 both lie outside the one-object table; the test asks only that these
    // calls return.
    ObjLassoAtoms(1);
    ObjLassoAtoms(-1);
}

TEST(PgViewState, MadeAtMinusOneAndCurrentUntilFreed)
{
    PgViewState* a = Pg_NewViewState();
    PgViewState* b = Pg_NewViewState();
    EXPECT_EQ(a->value, -1);
    EXPECT_EQ(b->value, -1);
    Pg_SetViewState(a);
    a->value = 3;
    EXPECT_EQ(Pg_GetViewState(), a);
    Pg_SetViewState(b);
    EXPECT_EQ(Pg_GetViewState(), b);
    Pg_SetViewState(a);
    EXPECT_EQ(Pg_GetViewState()->value, 3);
    // Freeing a state that is not current leaves the current one in place, freeing the current one
    // clears it to null, and freeing null is accepted.
    Pg_FreeViewState(b);
    EXPECT_EQ(Pg_GetViewState(), a);
    Pg_FreeViewState(a);
    EXPECT_EQ(Pg_GetViewState(), nullptr);
    Pg_FreeViewState(nullptr);
}
