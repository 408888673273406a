// The fingerprint file: the bytes a pass writes, checked against RDKit's own
// Python bindings, and the reader with its stops on damaged or hostile input.
#include <QDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FingerprintFixture.h"
#include "molspecific/DataSetOpen.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace fptest;

namespace {

// Reads an SD file into a new table as the openers do.
int ReadSet(const QString& path)
{
    ObjectTableFree();
    MolStoreClear(1);
    return Pg_ReadDataFile(path, false);
}

QByteArray OracleFile(const QString& sdFile, const QString& out)
{
    QByteArray ignored;
    QString error;
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/fp_oracle.py", {sdFile, out}, ignored, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return QByteArray();
    }
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the file with the fingerprints ready, as the first similarity command does.
QString Open()
{
    g_fingerprintsReady = true;
    QString trace;
    EXPECT_NO_THROW(trace = CapturedStderr([] { FingerprintOpen(); }));
    return trace;
}

}  // namespace

TEST(FingerprintFile, APassWritesWhatRdkitsOwnBindingsWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("set.sdf");
    // An atomless record at index 5: the first worked example, "5 14" and
    // the pickle of a fingerprint without set bits.
    ASSERT_TRUE(WriteSdFile(path, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")).mid(0, 5) +
                                      SdRecords(TestDataPath("sd/special.sdf")) +
                                      SdRecords(RdkitDataPath("Contrib/PBF/testData/egfr.sdf")).mid(0, 30)));
    ASSERT_EQ(ReadSet(path), 38);
    DataDir data;

    RunPass(data);

    const QByteArray bytes = data.Bytes();
    EXPECT_EQ(bytes, OracleFile(path, dir.filePath("oracle.Rfp")));
    EXPECT_TRUE(bytes.contains("5 14" + QByteArray::fromHex("E0FFFFFF00040000000000000" "10E")));
    // Written under a temporary name and put in place whole.
    EXPECT_EQ(QDir(g_dataDir).entryList(QDir::Files | QDir::Hidden), QStringList{"FingerPrints.Rfp"});
}

TEST(FingerprintFile, TheWorkedExamplesReadBack)
{
    struct Case {
        std::initializer_list<int> bits;
        const char* hex;
    };
    const Case cases[] = {{{}, "E0FFFFFF00040000000000000" "10E"}, {{5, 200}, "E0FFFFFF0004000002000000" "0A0901DD0A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray pickle = QByteArray::fromHex(c.hex);
        EXPECT_EQ(QByteArray::fromStdString(Pickle(c.bits)), pickle);
        MakeMoleculeSet(2);
        DataDir data;
        data.Write(Record(0, Pickle({1})) + "1 " + QByteArray::number(pickle.size()) + pickle);
        Open();
        EXPECT_TRUE(g_fingerprintsLoaded);
        ASSERT_NE(g_fingerprints[1], nullptr);
        EXPECT_EQ(g_fingerprints[1]->getNumBits(), 1024u);
        std::vector<int> on;
        g_fingerprints[1]->getOnBits(on);
        EXPECT_EQ(on, std::vector<int>(c.bits));
    }
}

// A workbook row whose SMILES does not parse leaves an object without a
// molecule: it gets no record, and the file still reads as complete.
TEST(FingerprintFile, AnObjectWithoutAMoleculeGetsNoRecord)
{
    MakeMoleculeSet(4, {2});
    DataDir data;
    RunPass(data);

    EXPECT_FALSE(data.Bytes().contains("2 "));
    Open();
    EXPECT_TRUE(g_fingerprintsReady);
    EXPECT_TRUE(g_fingerprintsLoaded);
    EXPECT_EQ(Filled(), (std::vector<int>{0, 1, 3}));
}

// A write that fails (a full disk) leaves no file that could pass for whole.
TEST(FingerprintFile, AFailedWriteLeavesNoFile)
{
    MakeMoleculeSet(40);
    DataDir data;
    {
        FileSizeLimit limit(200);
        CapturedStderr([&] { RunPass(data); });
    }
    EXPECT_EQ(QDir(g_dataDir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(FingerprintFile, TheReaderStopsAtTheFirstBadRecordAndKeepsWhatCameBefore)
{
    const QByteArray good0 = Record(0, Pickle({1, 2}));
    const QByteArray good1 = Record(1, Pickle({3}));
    const QByteArray good2 = Record(2, Pickle({4}));
    std::string wrongMarker = Pickle({3});
    wrongMarker[0] = char(0xE1);
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<int> filled;
        const char* trace;  // null: the file is complete
    };
    const Case cases[] = {
        {"complete", good0 + good1 + good2, {0, 1, 2}, nullptr},
        {"separated by white space", good0 + "\n" + good1 + " \t" + good2 + "\n", {0, 1, 2}, nullptr},
        {"a second record of an object replaces the first", good0 + good1 + Record(0, Pickle({9})) + good2,
         {0, 1, 2}, nullptr},
        {"indices out of range are skipped and make up for nothing",
         good0 + good1 + Record(3, Pickle({5})) + Record(-1, Pickle({5})), {0, 1}, "FP file corrupted!"},
        {"a byte count beyond the bytes left", good0 + "1 300" + QByteArray(20, 'x'), {0}, "cut short"},
        {"no byte count", good0 + "1 ", {0}, "no byte count"},
        {"garbage for an index", good0 + "x1 14" + good1, {0}, "no object index"},
        {"an index too large for an int", good0 + Record(1, Pickle({3})).prepend("9999999999"), {0},
         "no object index"},
        {"a huge byte count", good0 + "1 4294967296" + good1, {0}, "more than a fingerprint takes"},
        {"a byte count above the cap", good0 + "1 4097" + QByteArray(4097, '\0'), {0},
         "more than a fingerprint takes"},
        {"a wrong marker", good0 + Record(1, wrongMarker), {0}, "not a 1024-bit fingerprint"},
        {"2048 bits", good0 + Record(1, Pickle({3}, 2048)), {0}, "not a 1024-bit fingerprint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeMoleculeSet(3);
        DataDir data;
        data.Write(c.bytes);
        const QString trace = Open();
        EXPECT_EQ(Filled(), c.filled);
        EXPECT_EQ(g_fingerprintsLoaded, !c.trace);
        EXPECT_EQ(g_fingerprintsReady, !c.trace);
        if (c.trace) {
            EXPECT_THAT(trace.toStdString(), HasSubstr(c.trace));
            EXPECT_THAT(trace.toStdString(), HasSubstr("FingerprintOpen:0:FP file corrupted! please recompute\n"));
        } else {
            EXPECT_EQ(trace, "");
        }
    }
    // The replaced record's vector is the later one.
    MakeMoleculeSet(3);
    DataDir data;
    data.Write(good0 + good1 + Record(0, Pickle({9})) + good2);
    Open();
    ASSERT_NE(g_fingerprints[0], nullptr);
    EXPECT_TRUE(g_fingerprints[0]->getBit(9u));
    EXPECT_FALSE(g_fingerprints[0]->getBit(1u));
}

TEST(FingerprintFile, TheReaderLeavesTheFlagsWhenItCannotRead)
{
    MakeMoleculeSet(3);
    DataDir data;
    data.Write(Record(0, Pickle({1})));

    // Not ready: nothing is read.
    g_fingerprintsReady = false;
    FingerprintOpen();
    EXPECT_TRUE(g_fingerprints.empty());

    // No file: the store is all null, the flags stay.
    QFile::remove(g_fingerprintPath);
    g_fingerprintsLoaded = true;
    const QString trace = Open();
    EXPECT_EQ(trace, "FingerprintOpen:0:Cannot open FP file\n");
    EXPECT_TRUE(g_fingerprintsReady);
    EXPECT_EQ(g_fingerprints.size(), 3u);
    EXPECT_EQ(Filled(), std::vector<int>());
}
