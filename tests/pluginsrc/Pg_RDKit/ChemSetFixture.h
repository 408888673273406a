// Set-up of the perception, search and writing tests: data sets opened as
// the user opens them from files in a folder of the test's own, and RDKit's
// own Python bindings as the oracle.
#pragma once

#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include "support/TestSupport.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <GraphMol/ROMol.h>

#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "sirelmain/ModalScript.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"

namespace chemtest {

inline QList<QByteArray> Bzr() { return SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")); }
inline QList<QByteArray> Refused() { return SdRecords(TestDataPath("sd/refused.sdf")); }

// The JSON answer of chem_oracle.py to the arguments.
inline QJsonArray Oracle(const QStringList& args)
{
    QByteArray out;
    QString error;
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/chem_oracle.py", args, out, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return QJsonArray();
    }
    return QJsonDocument::fromJson(out).array();
}

// Every coordinate of every conformer of the object's molecule.
inline std::vector<double> Coordinates(int obj)
{
    std::vector<double> out;
    const RDKit::ROMol* mol = g_molStore[size_t(obj)];
    for (auto it = mol->beginConformers(); it != mol->endConformers(); ++it)
        for (const RDGeom::Point3D& p : (*it)->getPositions()) out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

// The session ends killed (the journal as written, nothing more) or closed
// (the journal compacted as closing the window does, the layout stored too);
// the file is opened again and the session resumed.  The object count.
inline int ResumeAfter(bool kill, const QString& file)
{
    if (kill)
        LogFileClose();
    else
        EXPECT_EQ(LogCleanup(), 0);
    ModalScript::QueueButton(QMessageBox::Yes);
    return ObjectOpenFiles({file});
}

class ChemSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
        m_selSet = g_curSelSet;
    }
    void TearDown() override { g_curSelSet = m_selSet; }

    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }
    QString File(const QString& name, const QList<QByteArray>& records)
    {
        const QString path = Path(name);
        EXPECT_TRUE(WriteSdFile(path, records));
        return path;
    }
    // Opens the records as a new set from the file name.
    int Open(const QString& name, const QList<QByteArray>& records) { return ObjectOpenFiles({File(name, records)}); }
    // Objects from first on in a second group, the others in the first.
    static void TwoGroups(int first)
    {
        for (int obj = 0; obj < g_objCount; ++obj) g_objAttribs[size_t(obj)]["Half"] = obj < first ? "a" : "b";
        ObjectRecluster("Half", 1);
    }

    QTemporaryDir m_dir;
    int m_selSet = 0;
};

}  // namespace chemtest
