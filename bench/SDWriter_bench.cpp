// Saving the ~15,000-record NCI set (NciSdFile.h) with Save: the first save,
// which perceives every molecule, and a second one, which has nothing left
// to perceive.  Against a bare RDKit SDWriter loop that writes the same
// (perceived) molecules with the same data fields and name to a file in the
// same folder.  Target: the second save at most 1.3x the bare loop.
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <GraphMol/FileParsers/MolWriters.h>

#include "BenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/Options.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"

namespace {

void CloseSet()
{
    LogFileClose();
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(1);
}

// A copy of the NCI file read as the set, with its data directory and journal.
void OpenSet()
{
    CloseSet();
    bench::SilenceTraces();
    LogKeywordsInit();
    ModalScript::Enable();
    const QString source = bench::SdFile(bench::ThreeCopies());
    const QString copy = bench::Folder().filePath("saved.sdf");
    QFile::remove(copy);
    QFile::copy(source, copy);
    bench::OpenSdFile(copy);
    g_dataFile = copy;
    g_dataDir = Pg_PrepareDataDir(copy);
    LogFileOpen(g_dataDir + "log.log");
    bench::FreshMemory();
}

void BM_FirstSave(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OpenSet();
        state.ResumeTiming();
        ObjWrite();
    }
    state.SetItemsProcessed(state.iterations() * g_objCount);
    CloseSet();
}

void BM_SecondSave(benchmark::State& state)
{
    OpenSet();
    ObjWrite();
    for (auto _ : state) ObjWrite();
    state.SetItemsProcessed(state.iterations() * g_objCount);
    CloseSet();
}

// RDKit alone: each molecule, moved back to where it was read, gets the
// object's fields and name, is written and moved again, as the save does;
// the file is flushed and closed.
void BM_BareSdWriter(benchmark::State& state)
{
    OpenSet();
    ObjWrite();  // the molecules as a save leaves them: perceived
    const std::string path = bench::Folder().filePath("bare.sdf").toStdString();
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        RDKit::SDWriter writer(&out, false);
        for (int obj = 0; obj < g_objCount; ++obj) {
            RDKit::ROMol& mol = *g_molStore[size_t(obj)];
            const Vec3f c = g_objCentroid[obj];
            for (RDGeom::Point3D& p : mol.getConformer().getPositions()) p += RDGeom::Point3D(c.x, c.y, c.z);
            const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
            for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
                if (it.key() == QLatin1String(" Title"))
                    mol.setProp(RDKit::common_properties::_Name, it.value().toStdString());
                else
                    mol.setProp(it.key().toStdString(), it.value().toStdString());
            }
            writer.write(mol);
            for (RDGeom::Point3D& p : mol.getConformer().getPositions()) p -= RDGeom::Point3D(c.x, c.y, c.z);
            for (const std::string& name : mol.getPropList(false, false)) mol.clearProp(name);
        }
        writer.flush();
        writer.close();
        out.close();
        if (!out) state.SkipWithError("not written");
    }
    state.SetItemsProcessed(state.iterations() * g_objCount);
    CloseSet();
}

}  // namespace

BENCHMARK(BM_FirstSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SecondSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_BareSdWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
