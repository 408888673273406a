// SD writing: the records read back with RDKit's Python bindings, the
// dropped objects, what Save does to the journal and the data directory, Save
// Selected, and the safe write (a folder that cannot be written, "Stop", a
// workbook data file, an old journal at the target), refused records and
// the fingerprint pass.
#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>

#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDReader.h"
#include "Pg_RDKit/SDWriter.h"
#include "PropListClass/PropList.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/FileFaults.h"
#include "support/XlsxTestSupport.h"
#include "tomove/JournalFileState.h"
#include "support/TestSupport.h"

using namespace chemtest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What RDKit's Python reading finds in the file: per record its name, its
// data fields and its heavy-atom centroid.
struct Written {
    QString name;
    QMap<QString, QString> fields;
    int atoms = 0;
    double centroid[3] = {0, 0, 0};
};

// One file's answer of the oracle; length: the supplier's record count (it
// counts "$$$$" lines).
QList<Written> Records(const QJsonObject& doc, int* length)
{
    QList<Written> out;
    if (length) *length = doc.value("length").toInt();
    for (const QJsonValue& v : doc.value("records").toArray()) {
        const QJsonObject r = v.toObject();
        Written w;
        w.name = r.value("name").toString();
        for (const QJsonValue& f : r.value("props").toArray())
            w.fields[f.toArray().at(0).toString()] = f.toArray().at(1).toString();
        w.atoms = r.value("atoms").toInt();
        for (int k = 0; k < 3; ++k) w.centroid[k] = r.value("centroid").toArray().at(k).toDouble();
        out << w;
    }
    return out;
}

QJsonDocument RunSdOracle(const QStringList& paths)
{
    QByteArray text;
    QString error;
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/sd_oracle.py", paths, text, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(text);
}

QList<Written> ReadBack(const QString& path, int* length = nullptr)
{
    return Records(RunSdOracle({path}).object(), length);
}

// Several files in one run of the oracle: per file its records and the
// supplier's record count.
QList<QPair<QList<Written>, int>> ReadBackFiles(const QStringList& paths)
{
    QList<QPair<QList<Written>, int>> out;
    for (const QJsonValue& file : RunSdOracle(paths).array()) {
        int length = 0;
        const QList<Written> records = Records(file.toObject(), &length);
        out.append({records, length});
    }
    return out;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList JournalLines() { return QString::fromUtf8(Bytes(g_logFileName)).split('\n', Qt::SkipEmptyParts); }

// The journal a save starts: the header, then what the saved file does not
// hold (the groups of the grouping shown), nothing of an older session.
void ExpectJournalStartedAfresh(const QString& file)
{
    const QStringList lines = JournalLines();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"1", LogEscape(file), LogEscape(g_groupByProperty)}));
    EXPECT_EQ(lines.count("GROUPS"), g_baseGroupingShown ? 1 : 2);
    EXPECT_FALSE(lines.contains("OBJ_DELETE"));
}

class SdWriting : public ChemSet {
protected:
    // 250 bzr records as a set, objects 3 and 7 deleted.
    QString OpenTwoHundredFifty()
    {
        const QString path = File("many.sdf", Bzr() + Bzr().mid(0, 87));
        EXPECT_EQ(ObjectOpenFiles({path}), 250);
        for (int obj : {3, 7}) {
            g_objDeleted[obj] = 1;
            ++g_nbDeleted;
        }
        return path;
    }
};

}  // namespace

TEST_F(SdWriting, RecordsCarryTheObjectsNamesFieldsAndFileCoordinates)
{
    const QString path = File("three.sdf", Bzr().mid(0, 3));
    const QList<Written> asRead = ReadBack(path);
    ASSERT_EQ(ObjectOpenFiles({path}), 3);
    const QString mueller = QString::fromUtf8("M\xC3\xBCller");
    const QString koeln = QString::fromUtf8("K\xC3\xB6ln"), strasse = QString::fromUtf8("Stra\xC3\x9F" "e");
    g_objAttribs[0][" Title"] = "aspirin";
    g_objAttribs[0][" Index"] = "12";
    g_objAttribs[0]["MW"] = "180.2";
    g_objAttribs[0]["note"] = "secret";
    PropListAdd("note", true);
    PropListSetShown({"note"}, false);
    g_objViewTime[0] = 100;
    g_objAttribs[1][" Title"] = mueller + "\r\nsecond line";
    g_objAttribs[1][koeln] = strasse;
    g_objViewTime[1] = 150.5f;
    g_objAttribs[2]["Gone"] = "soon";
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::German));  // "150.5" all the same

    const QString first = CapturedStderr([] { ObjWrite(); });
    QLocale::setDefault(locale);
    EXPECT_THAT(first.toStdString(), HasSubstr("ratio sanitized: 75.00"));  // 3 of 3 + 1
    QList<Written> back = ReadBack(path);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].name, "aspirin");
    EXPECT_EQ(back[0].fields.value("MW"), "180.2");
    for (const char* absent : {" Index", "note", "FocusTime", " Title"}) EXPECT_FALSE(back[0].fields.contains(absent)) << absent;
    EXPECT_EQ(back[1].name, mueller + "  second line");
    EXPECT_EQ(back[1].fields.value(koeln), strasse);
    EXPECT_EQ(back[1].fields.value("FocusTime"), "150.5");
    EXPECT_EQ(back[2].fields.value("Gone"), "soon");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[k].centroid[c], asRead[k].centroid[c], 1e-3);
    }
    for (int obj = 0; obj < 3; ++obj) EXPECT_TRUE(g_molStore[size_t(obj)]->getPropList(false, false).empty());

    // The second save perceives nothing and writes what the objects hold now.
    g_objAttribs[2].remove("Gone");
    const QString second = CapturedStderr([] { ObjWrite(); });
    EXPECT_THAT(second.toStdString(), HasSubstr("ratio sanitized: 0.00"));
    back = ReadBack(path);
    ASSERT_EQ(back.size(), 3);
    EXPECT_FALSE(back[2].fields.contains("Gone"));
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[k].centroid[c], asRead[k].centroid[c], 1e-3);

    // The reader takes the file back as it was written.
    ASSERT_EQ(ObjectOpenFiles({path}), 3);
    EXPECT_EQ(g_objAttribs[1][" Title"], mueller + "  second line");
    EXPECT_EQ(g_objAttribs[1][koeln], strasse);
    EXPECT_EQ(g_objViewTime[1], 150.0f);  // the reader keeps whole units
}

TEST_F(SdWriting, SaveLeavesOutTheDeletedAndStartsTheJournalAfresh)
{
    const QString path = OpenTwoHundredFifty();
    g_groupByProperty = QString::fromUtf8("Gruppe \xC3\xBC\t1");
    g_objAttribs[5]["Edited"] = "yes";
    g_objAttribsChanged[5]["Edited"] = true;
    g_setModified = true;
    File("many/Cluster.layout", {"layout"});
    File("many/FingerPrints.Rfp", {"fingerprints"});
    ClusterSaveLayout();
    const QString layout = ClusterLayoutPath(g_groupByProperty);

    ObjWrite();

    EXPECT_EQ(SDFileCount(path), 248);
    EXPECT_EQ(g_droppedObjects, (std::vector<int>{3, 7}));
    ExpectJournalStartedAfresh(path);
    EXPECT_TRUE(QDir(Path("many")).entryList({"FingerPrints*"}, QDir::Files).isEmpty());
    // The stored layouts stay, numbered as the saved file numbers the
    // objects: as the layout written now numbers them.  One that is no
    // layout stays as it was.
    EXPECT_EQ(Bytes(Path("many/Cluster.layout")), "layout");
    const QByteArray kept = Bytes(layout);
    ClusterSaveLayout();
    EXPECT_EQ(Bytes(layout), kept);
    EXPECT_EQ(kept.count('\n'), 5);  // one group, of more than two objects
    EXPECT_FALSE(g_setModified);
    EXPECT_TRUE(g_objAttribsChanged[5].isEmpty());
    EXPECT_EQ(g_objAttribsChanged.size(), size_t(g_objCount));

    ObjWrite();
    EXPECT_EQ(g_droppedObjects, (std::vector<int>{3, 7}));
    EXPECT_EQ(SDFileCount(path), 248);
}

TEST_F(SdWriting, SaveAsMovesTheSetToTheNewFileAndANewJournal)
{
    const QString path = File("old.sdf", Bzr().mid(0, 4));
    ASSERT_EQ(ObjectOpenFiles({path}), 4);
    const QByteArray original = Bytes(path);
    // The target was opened before: its old journal is not offered for resuming.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("new"));
    File("new/log.log", {"1\n", LogEscape(Path("new.sdf")).toUtf8() + "\n", "Cluster\n", "OBJ_DELETE 0\n"});
    g_setModified = true;
    ModalScript::ClearShown();

    ObjWriteAs(Path("new.sdf"));

    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    EXPECT_EQ(ReadBack(Path("new.sdf")).size(), 4);
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(g_dataFile, Path("new.sdf"));
    EXPECT_EQ(g_dataDir, Path("new/"));
    EXPECT_EQ(g_logFileName, Path("new/log.log"));
    ExpectJournalStartedAfresh(Path("new.sdf"));
    EXPECT_FALSE(g_setModified);

    // "-out" saves as well.
    g_outputPath = Path("out.sdf");
    Pg_SaveToOutFile();
    g_outputPath.clear();
    EXPECT_EQ(ReadBack(Path("out.sdf")).size(), 4);
    EXPECT_EQ(g_dataFile, Path("out.sdf"));
}

// Values and field names SD text cannot hold as they are, each on a bzr
// molecule of its own between the fields "Alpha" and "zeta": RDKit reads the
// file back with one record per object and every other field whole, the
// value as the save says it wrote it, and the save names each such field of
// each record once ("Save File"); the session, and a session resumed after a
// kill, keep every value whole.  Written today an empty line cuts the value
// and loses "zeta", a "$$$$" line adds a record, a name with ">" comes back
// under another name.
TEST_F(SdWriting, ValuesSdCannotHoldAreNamedAndCostNothingElse)
{
    const QString title = " Title";
    struct Case {
        const char* what;
        QString name;
        QString value;
        QString back;  // as RDKit reads it; empty: no such field
        QString told;  // what the save says of it; empty: nothing
    };
    const QString empty = "written without its empty lines";
    const QString returns = "written without the carriage returns at its line ends";
    const QString dollars = "written with a blank before each line beginning with \"$$$$\"";
    const Case cases[] = {
        {"an empty line", "Note", "a\n\nb", "a\nb", empty},
        {"two", "Note", "a\n\n\nb\n\nc", "a\nb\nc", empty},
        {"a line feed at the end", "Note", "c\n", "c", empty},
        {"a line feed at the start", "Note", "\nd", "d", empty},
        {"a record separator line", "Note", "x\n$$$$\ny", "x\n $$$$\ny", dollars},
        {"a separator first", "Note", "$$$$ and more", " $$$$ and more", dollars},
        {"Windows line ends", "Note", "e\r\nf\r\n\r\ng", "e\nf\ng", empty + "; " + returns},
        {"a return at the end", "Note", "g\r", "g", returns},
        {"line breaks only", "Note", "\n\r\n", "", "left out: it holds nothing but line breaks"},
        {"a name with >", "IC50>10", "yes", "", "left out: its name holds \">\""},
        {"a name ending in >", "ratio>", "yes", "", "left out: its name holds \">\""},
        {"a name with a line break", "two\nlines", "v", "", "left out: its name holds a line break"},
        {"a name RDKit keeps", "_private", "v", "", "left out: RDKit keeps names beginning with \"_\" to itself"},
        {"a return inside", "Note", "h\ri", "h\ri", ""},
        {"a line of blanks", "Note", "j\n \nk", "j\n \nk", ""},
        {"a name with <", "a<b", "v", "v", ""},
        {"a name line with a break", title, "m\nn", "", "name line: its line breaks written as blanks"},
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    const QString path = File("values.sdf", Bzr().mid(0, n));
    ASSERT_EQ(ObjectOpenFiles({path}), n);
    // What the file gives back without them.
    ASSERT_TRUE(ObjWriteAs(Path("plain.sdf")));
    const QList<Written> plain = ReadBack(Path("plain.sdf"));
    ASSERT_EQ(plain.size(), n);
    for (int k = 0; k < n; ++k) {
        QMap<QString, QString>& props = g_objAttribs[size_t(k)];
        props["Alpha"] = QString("a%1").arg(k);
        props["zeta"] = QString("z%1").arg(k);
        props[cases[k].name] = cases[k].value;
    }
    const std::vector<QMap<QString, QString>> session(g_objAttribs.begin(), g_objAttribs.begin() + n);
    ModalScript::ClearShown();

    ASSERT_TRUE(ObjWriteAs(Path("out.sdf")));

    int length = 0;
    const QList<Written> back = ReadBack(Path("out.sdf"), &length);
    EXPECT_EQ(length, n);
    ASSERT_EQ(back.size(), n);
    QStringList told;
    for (int k = 0; k < n; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        QMap<QString, QString> expected = plain[k].fields;
        expected["Alpha"] = QString("a%1").arg(k);
        expected["zeta"] = QString("z%1").arg(k);
        if (c.name == title)
            EXPECT_EQ(back[k].name, "m n");
        else if (!c.back.isEmpty())
            expected[c.name] = c.back;
        EXPECT_EQ(back[k].fields, expected);
        if (!c.told.isEmpty())
            told << (c.name == title ? QString("record %1 (m n), %2").arg(k + 1).arg(c.told)
                                     : QString("record %1 (%2), field \"%3\": %4")
                                               .arg(k + 1)
                                               .arg(g_objAttribs[size_t(k)][title], QString(c.name).simplified(),
                                                    c.told));
    }
    const QList<ModalScript::Shown> shown = ModalScript::ShownLog();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Save File");
    EXPECT_EQ(shown[0].text.toStdString(),
              (Path("out.sdf") + " is saved, but an SD file cannot hold " + QString::number(told.size()) +
               " value(s) as they are. This session keeps them whole; the file holds them so:\n" + told.join('\n'))
                      .toStdString());
    for (int k = 0; k < n; ++k) EXPECT_EQ(g_objAttribs[size_t(k)], session[size_t(k)]) << cases[k].what;

    // Killed right after the save: the resumed session has every value whole.
    ASSERT_EQ(ResumeAfter(true, Path("out.sdf")), n);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(cases[k].what);
        for (auto it = session[size_t(k)].cbegin(); it != session[size_t(k)].cend(); ++it)
            if (it.key() != " index") EXPECT_EQ(g_objAttribs[size_t(k)].value(it.key()), it.value()) << it.key().toStdString();
    }
    // Opened afresh, the file gives every record and field RDKit gives.
    LogFileClose();
    ASSERT_TRUE(QFile::remove(Path("out/log.log")));
    ASSERT_EQ(ObjectOpenFiles({Path("out.sdf")}), n);
    EXPECT_TRUE(g_refusedRecords.empty());
    for (int k = 0; k < n; ++k)
        for (auto it = back[k].fields.cbegin(); it != back[k].fields.cend(); ++it)
            EXPECT_EQ(g_objAttribs[size_t(k)].value(it.key()), it.value()) << cases[k].what;

    // A long list is cut after 20 fields.
    for (int k = 0; k < n; ++k) g_objAttribs[size_t(k)]["Note"] = "p\n\nq";
    for (int k = 0; k < 10; ++k) g_objAttribs[size_t(k)]["Other"] = "\nr";
    ModalScript::ClearShown();
    ASSERT_TRUE(ObjWrite());
    ASSERT_EQ(ModalScript::ShownTexts().size(), 1);
    const QStringList lines = ModalScript::ShownTexts()[0].split('\n');
    EXPECT_EQ(lines.size(), 1 + 20 + 1);
    EXPECT_EQ(lines.last(), QString("... and %1 more").arg(n + 10 - 20));
    EXPECT_THAT(lines[0].toStdString(), HasSubstr("cannot hold " + std::to_string(n + 10) + " value(s)"));
}

// Names the record's first line cannot hold as they are, each on the first
// of three cdk2 records saved with Save Selected: RDKit's supplier and our
// reader read three records with their own fields, the name as the save
// says it wrote it, and the save names what it changed; the session keeps
// the name whole.  Written as it is, a name beginning with "$$$$" makes
// RDKit read four records, the second unreadable and every later one a
// record too far; a line break makes the first record unreadable.
TEST_F(SdWriting, NameLinesSdCannotHoldAreWrittenSoThatEveryRecordReadsBack)
{
    struct Case {
        const char* what;
        QString name;
        QString back;  // the name as read from the file
        QString told;  // what the save says of it; empty: nothing
    };
    const QString blanks = "its line breaks written as blanks";
    const QString dollars = "written with a blank before its leading \"$$$$\"";
    const Case cases[] = {
        {"a separator", "$$$$", " $$$$", dollars},
        {"a separator and more", "$$$$ CDK2 ligand", " $$$$ CDK2 ligand", dollars},
        {"a separator, then a line", "$$$$\nnext", " $$$$ next", blanks + "; " + dollars},
        {"a separator after a return", "\r$$$$", " $$$$", blanks},
        {"a separator as second line", "lig\n$$$$", "lig $$$$", blanks},
        {"four empty lines", "\n\n\n\n", "    ", blanks},
        {"a return at the end", "lig\r", "lig ", blanks},
        {"a separator after a blank", " $$$$", " $$$$", ""},
        {"three dollars", "$$$", "$$$", ""},
        {"dollars inside", "x$$$$", "x$$$$", ""},
        {"a block end", "M  END", "M  END", ""},
        {"a field header", "> <Cluster>", "> <Cluster>", ""},
        {"no name", "", "", ""},
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    const QList<QByteArray> cdk2 = SdRecords(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"));
    // A fourth record, not selected, is in no file.
    ASSERT_EQ(Open("cdk2.sdf", cdk2.mid(0, 4)), 4);
    const QStringList titles{g_objAttribs[1][" Title"], g_objAttribs[2][" Title"]};
    for (int obj = 0; obj < 3; ++obj) ObjectSelect(obj);

    QStringList files;
    for (int k = 0; k < n; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        g_objAttribs[0][" Title"] = c.name;
        ModalScript::ClearShown();
        const QString file = Path(QString("case%1.sdf").arg(k));
        files << file;
        ASSERT_TRUE(ObjWriteSelected(file));
        EXPECT_EQ(g_objAttribs[0][" Title"], c.name);
        EXPECT_EQ(SDFileCount(file), 3);
        QStringList told;
        if (!c.told.isEmpty())
            told << file + " is saved, but an SD file cannot hold 1 value(s) as they are. This session keeps them "
                           "whole; the file holds them so:\nrecord 1" +
                            (c.name.simplified().isEmpty() ? "" : " (" + c.name.simplified() + ")") +
                            ", name line: " + c.told;
        EXPECT_EQ(ModalScript::ShownTexts().join('|').toStdString(), told.join('|').toStdString());
    }
    const QList<QPair<QList<Written>, int>> read = ReadBackFiles(files);
    ASSERT_EQ(read.size(), n);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(cases[k].what);
        const QList<Written>& back = read[k].first;
        EXPECT_EQ(read[k].second, 3);
        if (back.size() != 3) {
            ADD_FAILURE() << back.size() << " readable records";
            continue;
        }
        EXPECT_EQ(back[0].name.toStdString(), cases[k].back.toStdString());
        EXPECT_EQ(QStringList({back[1].name, back[2].name}), titles);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(back[r].fields.value(" index"), QString::number(r)) << r;
    }
    // Our reader takes every file back as RDKit does.
    ASSERT_EQ(ObjectOpenFiles(files), 3 * n);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(g_objAttribs[size_t(3 * k)][" Title"].toStdString(), cases[k].back.toStdString());
        EXPECT_EQ(QStringList({g_objAttribs[size_t(3 * k + 1)][" Title"], g_objAttribs[size_t(3 * k + 2)][" Title"]}), titles);
    }
}

// Save Selected writes the live selected objects and changes nothing else;
// with none (only a deleted object flagged), it writes no file, leaves one
// that is there as it was, and says so.  Nor does it write over the set's
// own data file, whose objects the journal numbers.
TEST_F(SdWriting, SaveSelectedWritesTheSelectionAndChangesNothingElse)
{
    const QString path = OpenTwoHundredFifty();
    g_setModified = true;
    g_objAttribsChanged[5]["Edited"] = true;
    const QStringList journal = JournalLines();
    File("kept.sdf", {"an older file\n"});

    const QString nothing = "Nothing is selected: no file was written";
    const QString own = path + " is the data file of the open set, whose session journal numbers its molecules: "
                               "Save Selected writes the selection to another file.";
    struct Case {
        const char* file;
        bool select;
        int records;  // -1: no file written
        QString told;
    };
    for (const Case& c : {Case{"none.sdf", false, -1, nothing}, Case{"kept.sdf", false, -1, nothing},
                          Case{"many.sdf", true, -1, own}, Case{"chosen.sdf", true, 2, ""}}) {
        SCOPED_TRACE(c.file);
        for (int obj = 0; obj < g_objCount; ++obj) g_objSelected[obj] = 0;
        g_objSelected[3] = 1;  // deleted
        if (c.select)
            for (int obj : {1, 120}) ObjectSelect(obj);
        const QStringList folder = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
        const QByteArray before = Bytes(Path(c.file));
        ModalScript::ClearShown();
        EXPECT_EQ(ObjWriteSelected(Path(c.file)), c.records >= 0);
        if (c.records < 0) {
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden), folder);
            EXPECT_EQ(Bytes(Path(c.file)), before);
            EXPECT_EQ(ModalScript::ShownTexts(), QStringList{c.told});
        } else {
            EXPECT_EQ(ReadBack(Path(c.file)).size(), c.records);
        }
        EXPECT_EQ(g_dataFile, path);
        EXPECT_TRUE(g_setModified);
        EXPECT_TRUE(g_objAttribsChanged[5].value("Edited"));
        EXPECT_TRUE(g_droppedObjects.empty());
        EXPECT_EQ(JournalLines(), journal);
    }
    EXPECT_EQ(ReadBack(Path("chosen.sdf"))[1].fields.value(" index"), "120");
}

// A short file is held in the save file's buffer until the end: a disk that
// fills up then must still leave the old file.
TEST_F(SdWriting, AFullDiskAtTheLastBlockLeavesTheFileAsItWas)
{
    const QString path = File("three.sdf", Bzr().mid(0, 3));
    ASSERT_EQ(ObjectOpenFiles({path}), 3);
    g_objAttribs[1]["Edited"] = "yes";
    g_setModified = true;
    const QByteArray original = Bytes(path);
    ModalScript::ClearShown();
    {
        FileSizeLimit limit(original.size() / 2);
        EXPECT_FALSE(ObjWrite());
    }
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_THAT(ModalScript::ShownLog()[0].text.toStdString(), HasSubstr("Cannot save"));
    EXPECT_EQ(Bytes(path), original);
    EXPECT_TRUE(g_setModified);
}

TEST_F(SdWriting, AFailedOrStoppedSaveLeavesEverythingAsItWas)
{
    const QString path = OpenTwoHundredFifty();
    g_objAttribs[5]["Edited"] = "yes";
    g_objAttribsChanged[5]["Edited"] = true;
    g_setModified = true;
    g_droppedObjects = {1};
    const QByteArray original = Bytes(path);
    const QStringList journal = JournalLines();
    File("plain", {"a file, not a folder"});

    struct Case {
        const char* what;
        std::function<void()> save;
        QString message;
    };
    std::vector<Case> cases = {
        {"a folder that cannot be written", [this] { ObjWriteAs(Path("plain/new.sdf")); }, "Cannot save"},
        {"Stop in the middle",
         [] {
             ModalScript::QueueProgressStop(2);
             ObjWrite();
         },
         "Saving stopped"},
    };
    // The journal would be left with a file it does not belong to (today's
    // save replaced the file all the same).
    if (UnwritableDir(Path("many")).Active())
        cases.push_back({"a journal that cannot be replaced",
                         [this] {
                             UnwritableDir data(Path("many"));
                             ObjWrite();
                         },
                         "Cannot save " + path + ":\nthe session journal beside it cannot be written"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::ClearShown();
        c.save();
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_THAT(ModalScript::ShownLog()[0].text.toStdString(), HasSubstr(c.message.toStdString()));
        EXPECT_EQ(Bytes(path), original);
        EXPECT_EQ(JournalLines(), journal);
        EXPECT_EQ(g_dataFile, path);
        EXPECT_TRUE(g_setModified);
        EXPECT_TRUE(g_objAttribsChanged[5].value("Edited"));
        EXPECT_EQ(g_droppedObjects, std::vector<int>{1});
        EXPECT_EQ(g_setReady, 1);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"many.sdf", "plain"}));
    }
}

TEST_F(SdWriting, ASetReadFromAWorkbookIsSavedAsAnSdFileOnlyWhenNamed)
{
    const QString path = File("book.sdf", Bzr().mid(0, 2));
    ASSERT_EQ(ObjectOpenFiles({path}), 2);
    g_dataFileIsWorkbook = true;  // as the opener marks a workbook
    const QByteArray book = Bytes(path);
    ModalScript::ClearShown();

    ObjWrite();  // the save dialog is cancelled
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::SaveFile);
    EXPECT_EQ(ModalScript::ShownLog()[0].informative, "Molecule Files (*.sdf)");
    EXPECT_EQ(Bytes(path), book);
    EXPECT_EQ(g_dataFile, path);

    ModalScript::QueueText(Path("from book.sdf"));
    ObjWrite();
    EXPECT_EQ(Bytes(path), book);
    EXPECT_EQ(ReadBack(Path("from book.sdf")).size(), 2);
    EXPECT_EQ(g_dataFile, Path("from book.sdf"));
    EXPECT_FALSE(g_dataFileIsWorkbook);
    EXPECT_EQ(g_popupOpen, 0);
}

// A workbook of 24 bzr molecules whose rows 5 and 12 have no SMILES and row
// 19 one RDKit refuses, with a column without a header, saved as an SD
// file: every row is a record with its values (those three without atoms),
// the column under the name the set shows.  Resumed after a kill, the three
// rows are set aside again, and the next save keeps them as well.
TEST_F(SdWriting, AWorkbookSetIsSavedWithEveryRowAndColumn)
{
    const QList<QByteArray> bzr = Bzr().mid(0, 24);
    const auto bad = [](int k) { return k == 4 || k == 11 || k == 18; };
    QStringList activity, names;
    QJsonArray rows{QJsonArray{"SMILE", "ACTIVITY", "", "Name"}};
    for (int k = 0; k < bzr.size(); ++k) {
        const std::unique_ptr<RDKit::RWMol> mol(RDKit::MolBlockToMol(bzr[k].toStdString()));
        ASSERT_TRUE(mol);
        const QString field = QString::fromUtf8(bzr[k]).section("<ACTIVITY>", 1).section('\n', 1, 1);
        activity << field;
        names << QString::fromUtf8(bzr[k].left(bzr[k].indexOf('\n')));
        const QJsonValue smiles = k == 4    ? QJsonValue()
                                  : k == 11 ? QJsonValue("")
                                  : k == 18 ? QJsonValue("C1CC")
                                            : QJsonValue(QString::fromStdString(RDKit::MolToSmiles(*mol)));
        rows.append(QJsonArray{smiles, field, QString("note %1").arg(k), names.last()});
    }
    ASSERT_TRUE(XlsxMake(Path("book.xlsx"), QJsonObject{{"rows", rows}}));
    CapturedStdout([&] { EXPECT_EQ(ObjectOpenFiles({Path("book.xlsx")}), 24); });
    ASSERT_EQ(g_objCount, 24);
    EXPECT_EQ(g_nbDeleted, 3);
    EXPECT_TRUE(PropListNames(true).contains("Column C"));

    const auto expectEveryRow = [&] {
        const QList<Written> back = ReadBack(Path("set.sdf"));
        ASSERT_EQ(back.size(), 24);
        for (int k = 0; k < 24; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(back[k].fields.value("ACTIVITY"), activity[k]);
            EXPECT_EQ(back[k].fields.value("Name"), names[k]);
            EXPECT_EQ(back[k].fields.value("Column C"), QString("note %1").arg(k));
            EXPECT_EQ(back[k].atoms == 0, bad(k));
        }
    };
    ModalScript::QueueText(Path("set.sdf"));
    ASSERT_TRUE(ObjWrite());
    EXPECT_TRUE(g_droppedObjects.empty());
    expectEveryRow();

    LogFileClose();  // killed: the journal as it was written
    ModalScript::QueueButton(QMessageBox::Yes);
    ASSERT_EQ(ObjectOpenFiles({Path("set.sdf")}), 24);
    for (int k = 0; k < 24; ++k) EXPECT_EQ(g_objDeleted[k], bad(k) ? 1 : 0) << k;
    EXPECT_EQ(g_nbDeleted, 3);
    EXPECT_EQ(g_objAttribs[4].value("ACTIVITY"), activity[4]);
    ASSERT_TRUE(ObjWrite());
    expectEveryRow();
}

TEST_F(SdWriting, RefusedRecordsAreWrittenAsRead)
{
    const QString path = File("refused.sdf", Refused());
    const QList<Written> asRead = ReadBack(path);
    for (bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs);
        ASSERT_EQ(ObjectOpenFiles({path}), 3);
        ModalScript::ClearShown();
        const QString target = saveAs ? Path("as.sdf") : path;
        const QString trace = CapturedStderr([&] { saveAs ? ObjWriteAs(target) : ObjWrite(); });
        EXPECT_EQ(trace.count("! 1\n"), 1) << trace.toStdString();
        EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
        const QList<Written> back = ReadBack(target);
        ASSERT_EQ(back.size(), 3);
        EXPECT_EQ(back[1].name, "pentavalent");
        EXPECT_EQ(SdRecords(target)[1].count(" C "), SdRecords(path)[1].count(" C "));
        EXPECT_EQ(g_stereoPerceived[1], 0);
        EXPECT_EQ(g_stereoPerceived[0] + g_stereoPerceived[2], 2);
        LogFileClose();
    }
}

TEST_F(SdWriting, SavingStopsARunningFingerprintPassFirst)
{
    using namespace fptest;
    const QString path = File("busy.sdf", Bzr().mid(0, 6));
    ASSERT_EQ(ObjectOpenFiles({path}), 6);
    BgThreadClass* worker = MakeWorker();
    Gate gate(worker);
    gate.Arm(2);
    WorkerThreadStart(worker, g_dataDir + "FingerPrints", g_objCount);
    ASSERT_TRUE(gate.Reached());

    ObjWrite();  // lets the gate go by stopping the pass

    EXPECT_FALSE(FingerprintPassRunning());
    EXPECT_EQ(ReadBack(path).size(), 6);
    ProcessEvents();
    EXPECT_TRUE(g_fingerprintsReady);
    EXPECT_FALSE(QFileInfo::exists(g_fingerprintPath));
}

namespace {

// Bond lines of a record whose bond type is aromatic (4).
int AromaticBondLines(const QByteArray& record)
{
    static const QRegularExpression bond(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+4\\s"),
                                         QRegularExpression::MultilineOption);
    return int(QString::fromLatin1(record).count(bond));
}

// The three saves of the set, each to the file it writes.
struct SaveCase {
    const char* what;
    std::function<bool(const QString& target)> save;
    bool ownFile;  // writes the data file itself
};

std::vector<SaveCase> EverySave()
{
    return {
        {"Save", [](const QString&) { return ObjWrite(); }, true},
        {"Save As", [](const QString& target) { return ObjWriteAs(target); }, false},
        {"Save Selected",
         [](const QString& target) {
             for (int obj = 0; obj < g_objCount; ++obj) g_objSelected[obj] = 1;
             return ObjWriteSelected(target);
         },
         false},
    };
}

}  // namespace

// bzr records written with RDKit's kekulisation off, with two molecules among
// them that cannot be kekulised (an aromatic pyrrole-type nitrogen without
// its hydrogen): each save writes all of them, those two as they were read.
TEST_F(SdWriting, AromaticBondsOfType4NeverCostARecord)
{
    const QString source = Path("aromatic source.sdf");
    QByteArray ignored;
    QString error;
    ASSERT_TRUE(RunOracle("tests/pluginsrc/Pg_RDKit/aromatic_sd.py",
                          {RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"), source, "6"}, ignored, &error))
        << error.toStdString();
    const QList<QByteArray> sourceRecords = SdRecords(source);
    ASSERT_EQ(sourceRecords.size(), 8);
    const QList<Written> asRead = ReadBack(source);
    ASSERT_EQ(asRead.size(), 8);

    for (const SaveCase& c : EverySave()) {
        SCOPED_TRACE(c.what);
        const QString path = File("aromatic.sdf", sourceRecords);
        ASSERT_EQ(ObjectOpenFiles({path}), 8);
        ASSERT_EQ(g_objCount, 8);
        ModalScript::ClearShown();
        const QString target = c.ownFile ? path : Path("written.sdf");
        ASSERT_TRUE(c.save(target));
        EXPECT_TRUE(ModalScript::ShownLog().isEmpty());

        const QList<Written> back = ReadBack(target);
        ASSERT_EQ(back.size(), 8);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(back[k].name, asRead[k].name);
            EXPECT_EQ(back[k].fields.value("Kind"), asRead[k].fields.value("Kind"));
            for (const QString& field : asRead[k].fields.keys())
                EXPECT_EQ(back[k].fields.value(field), asRead[k].fields.value(field)) << field.toStdString();
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(back[k].centroid[a], asRead[k].centroid[a], 1e-3);
        }
        // The two RDKit cannot kekulise keep their aromatic bonds.
        const QList<QByteArray> written = SdRecords(target);
        for (int k : {3, 7}) EXPECT_EQ(AromaticBondLines(written[k]), AromaticBondLines(sourceRecords[k])) << k;
        EXPECT_GT(AromaticBondLines(sourceRecords[3]), 0);
        LogFileClose();
    }
}

// An object that really cannot be written (it has no molecule): before the
// file is replaced the user chooses between stopping, which leaves
// everything as it was, and saving the others.
TEST_F(SdWriting, AnUnwritableObjectIsAskedAboutBeforeTheFileIsReplaced)
{
    for (const SaveCase& c : EverySave()) {
        for (bool saveTheRest : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (saveTheRest ? " / save the rest" : " / stop"));
            const QString path = File("four.sdf", Bzr().mid(0, 4));
            ASSERT_EQ(ObjectOpenFiles({path}), 4);
            delete g_molStore[1];
            g_molStore[1] = nullptr;
            g_objAttribs[0]["Edited"] = "yes";
            g_setModified = true;
            const QByteArray original = Bytes(path);
            const QStringList journal = JournalLines();
            const QString target = c.ownFile ? path : Path("other.sdf");
            QFile::remove(Path("other.sdf"));
            ModalScript::ClearShown();
            if (saveTheRest) ModalScript::QueueButton(QMessageBox::Save);

            const QString trace = CapturedStderr([&] { EXPECT_EQ(c.save(target), saveTheRest); });

            EXPECT_THAT(trace.toStdString(), HasSubstr("RDKIT problem writing 1:"));
            ASSERT_GE(ModalScript::ShownLog().size(), 1);
            const ModalScript::Shown& asked = ModalScript::ShownLog()[0];
            EXPECT_EQ(asked.kind, ModalScript::Kind::Question);
            EXPECT_EQ(asked.text, c.ownFile || std::string(c.what) == "Save As"
                                      ? "Couldn't write all molecules! see log (F1)"
                                      : "Couldn't write all molecules!");
            EXPECT_THAT(asked.informative.toStdString(), HasSubstr("1 of 4 objects"));
            if (!saveTheRest) {
                EXPECT_EQ(Bytes(path), original);
                EXPECT_FALSE(QFileInfo::exists(Path("other.sdf")));
                EXPECT_EQ(JournalLines(), journal);
                EXPECT_EQ(g_dataFile, path);
                EXPECT_TRUE(g_setModified);
            } else {
                const QList<Written> back = ReadBack(target);
                ASSERT_EQ(back.size(), 3);
                EXPECT_EQ(back[0].fields.value("Edited"), "yes");
            }
            EXPECT_EQ(g_setReady, 1);
            LogFileClose();
        }
    }
}

// A record the reader refused (a bond to an atom the record does not have)
// is kept as its text: Save writes it back byte for byte where it was, also
// as the file's last record without its "$$$$" line; Save As and Save
// Selected leave such records out and say how many.
TEST_F(SdWriting, RecordsTheReaderRefusedAreWrittenBackWhereTheyWere)
{
    QByteArray missingAtom = Bzr()[4];
    {
        QList<QByteArray> lines = missingAtom.split('\n');
        const int atoms = lines[3].left(3).trimmed().toInt();
        QByteArray& bond = lines[4 + atoms];
        bond = bond.left(3) + " 99" + bond.mid(6);
        missingAtom = lines.join('\n');
    }
    QByteArray lastUnended = missingAtom;
    lastUnended.chop(QByteArray("$$$$\n").size());
    const QList<QByteArray> records = {Bzr()[0], missingAtom, Bzr()[1], Bzr()[2], lastUnended};
    const QString path = File("refusing.sdf", records);
    const QByteArray original = Bytes(path);

    QString trace = CapturedStderr([&] { EXPECT_EQ(ObjectOpenFiles({path}), 3); });
    ASSERT_EQ(g_objCount, 3);
    EXPECT_THAT(trace.toStdString(), HasSubstr("Error reading object 1 in file"));
    EXPECT_THAT(trace.toStdString(), HasSubstr("Error reading object 4 in file"));

    // The good records are written again, in the file's order, around the
    // refused ones.
    g_objAttribs[2]["Edited"] = "yes";
    ModalScript::ClearShown();
    ASSERT_TRUE(ObjWrite());
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    QList<QByteArray> saved = SdRecords(path);
    ASSERT_EQ(saved.size(), 5);
    EXPECT_EQ(saved[1], missingAtom);
    EXPECT_EQ(saved[4], lastUnended);
    EXPECT_TRUE(Bytes(path).endsWith(lastUnended));
    QList<Written> back = ReadBack(path);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[2].fields.value("Edited"), "yes");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back[k].name, QString::fromUtf8(Bzr()[k].left(Bzr()[k].indexOf('\n'))));

    // A deleted object leaves its place; more objects after the last
    // refused record end it with "$$$$" first.
    ObjectDelete(0);
    g_refusedRecords.back().at = 2;  // as if object 2 had been read after it
    ASSERT_TRUE(ObjWrite());
    saved = SdRecords(path);
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved[0], missingAtom);
    EXPECT_EQ(saved[2], lastUnended + "$$$$\n");
    EXPECT_EQ(ReadBack(path).size(), 2);

    // The new files hold the objects alone, and the note says so.
    for (const SaveCase& c : EverySave()) {
        if (c.ownFile) continue;
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ObjectOpenFiles({File("again.sdf", records)}), 3);
        ModalScript::ClearShown();
        const QString target = Path("new.sdf");
        ASSERT_TRUE(c.save(target));
        EXPECT_EQ(SdRecords(target).size(), 3);
        EXPECT_THAT(ModalScript::ShownTexts().join('\n').toStdString(),
                    HasSubstr("2 record(s) that could not be read when the set was opened were left out"));
        LogFileClose();
    }
    EXPECT_EQ(original, Bytes(Path("again.sdf")));
}

// Save As or "-out" onto a device, a FIFO, a socket or a directory is
// refused and writes nothing; a link to a regular file is followed and
// stays a link.
TEST_F(SdWriting, OnlyARegularFileIsEverReplaced)
{
    const QString path = File("set.sdf", Bzr().mid(0, 3));
    ASSERT_EQ(ObjectOpenFiles({path}), 3);

    ASSERT_EQ(mkfifo(Path("fifo").toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.sdf"));
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = Path("socket").toUtf8();
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.constData());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A character device of the test's own (as /dev/null is): only root may make one.
    const bool device = mknod(Path("device").toUtf8().constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    ASSERT_TRUE(QFile::link(Path("folder.sdf"), Path("folder link")));

    struct Case {
        const char* name;
        mode_t type;
    };
    std::vector<Case> cases = {{"fifo", S_IFIFO}, {"socket", S_IFSOCK}, {"folder.sdf", S_IFDIR}, {"folder link", S_IFLNK}};
    if (device) cases.push_back({"device", S_IFCHR});
    for (const Case& c : cases) {
        for (bool outFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (outFile ? " by -out" : " by Save As"));
            ModalScript::ClearShown();
            if (outFile) {
                g_outputPath = Path(c.name);
                Pg_SaveToOutFile();
                g_outputPath.clear();
            } else {
                EXPECT_FALSE(ObjWriteAs(Path(c.name)));
            }
            ASSERT_EQ(ModalScript::ShownLog().size(), 1);
            EXPECT_THAT(ModalScript::ShownLog()[0].text.toStdString(), HasSubstr("it is not a regular file"));
            struct stat st;
            ASSERT_EQ(lstat(Path(c.name).toUtf8().constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.type);
            EXPECT_EQ(g_dataFile, path);
        }
    }
    close(sock);
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.sdf*"}, QDir::Files | QDir::Hidden), QStringList{"set.sdf"});

    // A link to a regular file: the file is written, the link stays.
    const QString target = File("target.sdf", Bzr().mid(5, 1));
    ASSERT_TRUE(QFile::link(target, Path("link.sdf")));
    ASSERT_TRUE(ObjWriteAs(Path("link.sdf")));
    EXPECT_TRUE(QFileInfo(Path("link.sdf")).isSymLink());
    EXPECT_EQ(ReadBack(target).size(), 3);
    // Save through the link as well.
    ObjectDelete(0);
    ASSERT_TRUE(ObjWrite());
    EXPECT_TRUE(QFileInfo(Path("link.sdf")).isSymLink());
    EXPECT_EQ(ReadBack(target).size(), 2);
}

namespace {

// What a kill leaves: every file and folder under `from` copied to `to`, but
// the lock a live window holds (a killed one's is stale).
void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (it.fileName() != "log.lock") {
            EXPECT_TRUE(QFile::copy(path, target)) << path.toStdString();
        }
    }
}

const char* StepName(SaveStep step)
{
    switch (step) {
    case SaveStep::Writing:
        return "the file half written";
    case SaveStep::Written:
        return "the file written";
    case SaveStep::JournalWritten:
        return "the journal written";
    case SaveStep::Replaced:
        return "the file replaced";
    case SaveStep::JournalReplaced:
        return "the journal replaced";
    case SaveStep::Saved:
        return "saved";
    }
    return "?";
}

// The folder as the save leaves it at each of its steps.
struct Kills {
    static QString folder;
    static QString store;
    static std::vector<std::pair<SaveStep, QString>> taken;
    static void Take(SaveStep step)
    {
        const QString to = store + QString("/%1").arg(taken.size());
        CopyTree(folder, to);
        taken.push_back({step, to});
    }
};
QString Kills::folder;
QString Kills::store;
std::vector<std::pair<SaveStep, QString>> Kills::taken;

// One live object: its values (but the reader's object number), atoms and group.
struct Kept {
    QMap<QString, QString> values;
    int atoms = -1;
    QString group;
};

std::vector<Kept> LiveSet()
{
    std::vector<Kept> set;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj]) continue;
        Kept k;
        k.values = g_objAttribs[size_t(obj)];
        k.values.remove(" index");
        k.atoms = ObjMolecule(obj) ? int(ObjMolecule(obj)->getNumAtoms()) : -1;
        const ClusterClass* group = g_objGroup[obj] >= 0 ? (*g_clusters)[size_t(g_objGroup[obj])] : nullptr;
        k.group = group ? group->FullName() : QString();
        set.push_back(k);
    }
    return set;
}

// The first difference between two sets, empty when none.
std::string SetDifference(const std::vector<Kept>& live, const std::vector<Kept>& resumed)
{
    if (live.size() != resumed.size())
        return std::to_string(resumed.size()) + " records, not " + std::to_string(live.size());
    for (size_t k = 0; k < live.size(); ++k) {
        if (live[k].atoms != resumed[k].atoms)
            return "record " + std::to_string(k) + " has " + std::to_string(resumed[k].atoms) + " atoms, not " +
                   std::to_string(live[k].atoms);
        if (live[k].group != resumed[k].group)
            return "record " + std::to_string(k) + " is in group " + resumed[k].group.toStdString() + ", not " +
                   live[k].group.toStdString();
        QStringList names = live[k].values.keys() + resumed[k].values.keys();
        names.removeDuplicates();
        for (const QString& name : names)
            if (live[k].values.value(name, "(none)") != resumed[k].values.value(name, "(none)"))
                return "record " + std::to_string(k) + " has " + name.toStdString() + " " +
                       resumed[k].values.value(name, "(none)").toStdString() + ", not " +
                       live[k].values.value(name, "(none)").toStdString();
    }
    return std::string();
}

}  // namespace

// A session killed at any step of a save (the new file half written,
// written, the new journal written, the file replaced, the journal replaced,
// done) resumes to the set the user had: the old file with its journal
// replayed or the saved file with nothing replayed that it holds.  Each step
// is taken as the disk holds it then, for a deleted molecule, a pasted value
// and a pasted molecule, saved with Save, with Save As over the set's own
// file (as "-out" naming it does) and with Save As to another file, where
// the old file resumes as well.  Killed once the file was replaced, today's
// save left the old journal beside it: the deletion was replayed onto the
// saved file and took the molecule after the one deleted.
TEST_F(SdWriting, AKillAtAnyStepOfASaveResumesTheSetTheUserHad)
{
    QByteArray molfile = Bzr()[40];
    molfile.truncate(molfile.indexOf("M  END") + 7);
    struct Edit {
        const char* what;
        std::function<void()> make;
    };
    const Edit edits[] = {
        {"a deletion", [] { ObjectDelete(4); }},
        {"a deletion and a value pasted after it",
         [] {
             ObjectDelete(4);
             ObjectSetAttrib(7, "Note", "pasted", true, true);
         }},
        {"a pasted value", [] { ObjectSetAttrib(7, "Note", "pasted", true, true); }},
        {"a pasted molecule",
         [&molfile] {
             auto* mime = new QMimeData;
             mime->setData("chemical/x-mdl-molfile", molfile);
             QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
             Pg_PasteObject(g_objGroup[0]);
             QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
         }},
    };
    struct Save {
        const char* what;
        const char* target;  // the file the set is saved to; null: its own, with Save
    };
    const Save saves[] = {{"Save", nullptr}, {"Save As over its own file", "set.sdf"}, {"Save As", "other.sdf"}};
    int run = 0;
    for (const Save& save : saves) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(save.what) + ", " + edit.what);
            Kills::folder = Path(QString("set%1").arg(run));
            Kills::store = Path(QString("kills%1").arg(run++));
            Kills::taken.clear();
            ASSERT_TRUE(QDir().mkpath(Kills::folder));
            const QString path = Kills::folder + "/set.sdf";
            ASSERT_TRUE(WriteSdFile(path, Bzr().mid(0, 30)));
            ASSERT_EQ(ObjectOpenFiles({path}), 30);
            edit.make();
            const std::vector<Kept> live = LiveSet();

            g_saveStepSeam = &Kills::Take;
            const QString target = save.target ? Kills::folder + "/" + save.target : QString();
            const bool saved = save.target ? ObjWriteAs(target) : ObjWrite();
            g_saveStepSeam = nullptr;
            ASSERT_TRUE(saved);
            ASSERT_EQ(SetDifference(live, LiveSet()), "");
            ASSERT_EQ(Kills::taken.size(), 6u);

            QStringList files{path};
            if (save.target && target != path) files << target;
            for (const auto& [step, copy] : Kills::taken) {
                for (const QString& file : files) {
                    SCOPED_TRACE(std::string("killed with ") + StepName(step) + ", " +
                                 QFileInfo(file).fileName().toStdString() + " opened");
                    // Killed: nothing more reaches the disk.
                    LogFileClose();
                    Pg_UnlockDataDir();
                    WorkerThreadsAbort();
                    WorkerThreadsWait();
                    ASSERT_TRUE(QDir(Kills::folder).removeRecursively());
                    CopyTree(copy, Kills::folder);
                    // Not written yet: nothing to open.
                    if (!QFileInfo::exists(file)) continue;
                    ModalScript::QueueButton(QMessageBox::Yes);
                    ObjectOpenFiles({file});
                    if (ModalScript::Pending() > 0) ModalScript::Enable();
                    EXPECT_EQ(SetDifference(live, LiveSet()), "");
                    // Settled: no journal waits beside the file.
                    EXPECT_EQ(LogPendingFiles(g_dataDir), QStringList());
                }
            }
            LogFileClose();
        }
    }
}
