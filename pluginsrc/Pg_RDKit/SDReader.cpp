#include "Pg_RDKit/SDReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include <QCoreApplication>

#include <GraphMol/Conformer.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/MolTransforms/MolTransforms.h>
#include <GraphMol/ROMol.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

namespace {

// Unsanitised, hydrogens as in the file, strict parsing.
constexpr bool kSanitize = false;
constexpr bool kRemoveHs = false;
constexpr bool kStrict = true;

std::string PathBytes(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

// The next record, or null when the supplier rejects it.
RDKit::ROMol* NextRecord(RDKit::SDMolSupplier& supplier)
{
    try {
        return supplier.next();
    } catch (const std::exception& e) {
        DEBUG_TRACE("%s\n", e.what());
    } catch (...) {
    }
    return nullptr;
}

// A viewing time: the text as a C-locale number, truncated; 0 when it is not
// a finite number.
float ViewTimeFromText(const std::string& text)
{
    bool ok = false;
    const double v = QString::fromStdString(text).toDouble(&ok);  // always the C locale
    if (!ok || !std::isfinite(v)) return 0.0f;
    const double whole = std::trunc(v);
    if (std::fabs(whole) > double(std::numeric_limits<float>::max())) return 0.0f;
    return float(whole);
}

// A radius too small to divide by: one atom, or every atom on the centroid.
float UsableRadius(float r) { return r >= 1e-4f && std::isfinite(r) ? r : 1.0f; }

}  // namespace

int SDFileCount(const QString& path)
{
    const std::string p = PathBytes(path);
    try {
        RDKit::SDMolSupplier supplier(p, kSanitize, kRemoveHs, kStrict);
        return int(supplier.length());
    } catch (...) {
        // Missing, empty, a directory, or a file the supplier cannot scan.
    }
    std::printf("file not readable %s\n", p.c_str());
    std::fflush(stdout);
    return -1;
}

int ReadMoleculeFile(const QString& path, int first)
{
    const std::string p = PathBytes(path);
    if (first < 0) {
        DEBUG_TRACE("ReadMoleculeFile! %d\n", first);
        return 0;
    }
    std::unique_ptr<RDKit::SDMolSupplier> supplier;
    int n = 0;
    try {
        supplier = std::make_unique<RDKit::SDMolSupplier>(p, kSanitize, kRemoveHs, kStrict);
        n = int(supplier->length());
        supplier->reset();
    } catch (...) {
        DEBUG_TRACE("file not readable %s\n", p.c_str());
        return 0;
    }
    // The opener sizes the store; a short one would be written past its end.
    if (g_molStore.size() < size_t(first) + size_t(n)) MolStoreResize(first + n);

    MainProgressCreate(n, QString());
    int count = 0;
    for (int i = 0; i < n; ++i) {
        RDKit::ROMol* mol = NextRecord(*supplier);
        if (!mol) {
            DEBUG_TRACE("Error reading object %d in file %s\n", i, p.c_str());
            continue;
        }
        RDKit::ROMol*& slot = g_molStore[size_t(first + count)];
        delete slot;  // a slot past the objects belongs to nobody
        slot = mol;
        ++count;
        if (count % 100 == 0) {
            MainStatusText(QString::asprintf("Molecules read: %5d", first + count), 0);
            if (!MainProgressUpdate(first + count, QString())) break;
        }
    }
    MainProgressClose();
    return count;
}

int Pg_ReadSDFile(const QString& path, bool multipleFiles)
{
    if (path.isEmpty()) return 0;
    const int old = std::max(g_objCount, 0);
    const int count = ReadMoleculeFile(path, old);
    if (count == 0) {
        MainMessage(QCoreApplication::translate("", "Could not load Molecules..."));
        return 0;
    }

    const int n = old + count;
    if (g_objCount > 0) {
        ObjectTableGrow(n);
    } else {
        g_objAttribs.resize(size_t(n));
        ObjectTableAlloc(n);
    }
    g_objCount = n;

    for (int f = old; f < n; ++f) {
        if (f % 100 == 0) MainStatusText(QString::asprintf("Properties read: %5d", f), 0);
        ObjPropsFromMol(f);
    }
    if (multipleFiles)
        for (int f = old; f < n; ++f) g_objAttribs[size_t(f)][QStringLiteral("SourceFile")] = path;

    const QString title = g_builtinColumns.value(10, QStringLiteral(" Title"));
    const QString index = QStringLiteral(" index");
    const float k = g_colorMode ? 0.45f : 0.4f;
    for (int f = old; f < n; ++f) {
        QMap<QString, QString>& props = g_objAttribs[size_t(f)];
        ObjAtomSelectionNew(f);
        const float s = k * g_cellWidth / UsableRadius(ObjCenter(f));
        g_objScale[f] = Vec3f(s, s, s);
        g_bondUnit[f] = ObjBondUnit(f);
        g_objIs3D[f] = ObjIs3D(f) ? 1 : 0;
        if (props.contains(QStringLiteral("PROTECT"))) g_objProtected[f] = 1;
        const QString name = ObjMolName(f);
        g_objLabel[2][f] = name;
        if (!name.isEmpty()) props[title] = name;
        g_objList[f] = -1;
        props[index] = QString::number(f);
    }
    return count;
}

void ObjPropsFromMol(int obj)
{
    RDKit::ROMol* mol = obj >= 0 && size_t(obj) < g_molStore.size() ? g_molStore[size_t(obj)] : nullptr;
    if (!mol || obj >= g_objCount || size_t(obj) >= g_objAttribs.size()) {
        DEBUG_TRACE("ObjPropsFromMol! %d\n", obj);
        return;
    }
    QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
    try {
        const std::vector<std::string> names = mol->getPropList(false, false);
        std::string value;
        for (const std::string& name : names) {
            value.clear();
            mol->getPropIfPresent(name, value);
            if (name == "FocusTime") {
                g_objViewTime[size_t(obj)] = ViewTimeFromText(value);
                continue;
            }
            if (value.empty()) continue;
            props[FromUtf8(name)] = FromUtf8(value);
        }
        for (const std::string& name : names) mol->clearProp(name);
    } catch (const std::exception& e) {
        DEBUG_TRACE("object %d: %s\n", obj, e.what());
    }
}

float ObjCenter(int obj)
{
    if (obj < 0 || obj >= g_objCount) return 1.0f;
    RDKit::ROMol* mol = size_t(obj) < g_molStore.size() ? g_molStore[size_t(obj)] : nullptr;
    if (!mol || mol->getNumConformers() == 0) {
        DEBUG_TRACE("ObjCenter! %d\n", obj);
        return 1.0f;
    }
    RDKit::Conformer& conf = mol->getConformer();
    const unsigned atoms = mol->getNumAtoms();

    // Without heavy atoms the hydrogens, without atoms the origin: RDKit's
    // heavy-atom centroid of such a molecule is NaN.
    RDGeom::Point3D c(0, 0, 0);
    if (atoms > 0 && conf.getNumAtoms() == atoms) {
        bool heavy = false;
        for (const RDKit::Atom* a : mol->atoms())
            if (a->getAtomicNum() != 1) {
                heavy = true;
                break;
            }
        c = MolTransforms::computeCentroid(conf, heavy);
    }

    for (auto it = mol->beginConformers(); it != mol->endConformers(); ++it)
        for (RDGeom::Point3D& pos : (*it)->getPositions()) pos -= c;
    g_objCentroid[obj] = Vec3f(float(c.x), float(c.y), float(c.z));

    float r2 = 0.0f;
    for (const RDGeom::Point3D& pos : conf.getPositions()) {
        const float x = float(pos.x), y = float(pos.y), z = float(pos.z);
        r2 = std::max(r2, x * x + y * y + z * z);
    }
    return std::sqrt(r2);
}

bool ObjFromSDString(const std::string& text, int obj)
{
    if (obj < 0 || size_t(obj) >= g_molStore.size()) {
        DEBUG_TRACE("ObjFromSDString! %d\n", obj);
        return false;
    }
    try {
        RDKit::SDMolSupplier supplier;
        supplier.setData(text, kSanitize, kRemoveHs, kStrict);
        if (supplier.length() == 0) return false;
        supplier.reset();
        RDKit::ROMol* mol = NextRecord(supplier);
        g_molStore[size_t(obj)] = mol;
        return mol != nullptr;
    } catch (...) {
        DEBUG_TRACE("no SD record in the text\n");
    }
    return false;
}
