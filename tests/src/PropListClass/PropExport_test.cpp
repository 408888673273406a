// The text and workbook exports of the property table and the keyed import:
// what is written for which objects, the notes, failures that leave old files
// alone, real data against RDKit's reading, and damaged import files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "GLDrawer/GLDrawer.h"
#include "PropListClass/PropExport.h"
#include "Xlsx/XlsxDocument.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/FileFaults.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "support/XlsxTestSupport.h"

using ::testing::HasSubstr;
using namespace clustertest;
using objtest::Popups;
using objtest::Traced;

namespace {

const QString kSuper = QStringLiteral("SUPERCLUSTER_1_01");

class PropExport : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The data directory beside the data file; the text export goes beside it.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("set"));
        g_dataDir = m_dir.path() + "/set/";
    }

    // Objects 0..5: A, Z, a super-group column and a hidden property; 3 is
    // deleted and 4 hidden; "Nobody" is shown and defined by none.
    void MakeTable()
    {
        Start(6, "Cluster");
        const char* a[] = {"1", "a;b", nullptr, "gone", "hid", "two\nlines"};
        for (int obj = 0; obj < 6; ++obj) {
            auto& props = g_objAttribs[size_t(obj)];
            if (a[obj]) props["A"] = a[obj];
            props["Z"] = QString("z%1").arg(obj);
        }
        g_objAttribs[0][kSuper] = "\\P";
        g_objAttribs[0]["H"] = "h";
        g_objDeleted[3] = 1;
        g_objHidden[4] = 1;
        PropListRebuild();
        g_propList.AddProperty("Nobody");
        g_propList.Hide("H");
        ModalScript::ClearShown();
    }

    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }
    QString CsvPath() const { return g_dataDir + "../export.csv"; }
    QByteArray Csv() const
    {
        QFile f(Path("export.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // A copy of an rdkit-data file read into the table from the temporary folder.
    int ReadCopy(const QString& relative)
    {
        const QString copy = Path(QFileInfo(relative).fileName());
        QFile::remove(copy);
        if (!QFile::copy(RdkitDataPath(relative), copy)) return -1;
        return ReadSdIntoTable(copy);
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(PropExport, TextTable)
{
    MakeTable();
    const QByteArray header = "A;Nobody;Z;\n";
    PropListExportCsv(false);
    EXPECT_EQ(Csv(), header + "1;;z0;\na b;;z1;\n;;z2;\ntwo lines;;z5;\n");
    EXPECT_EQ(Popups(), QStringList{"4 objects writen to\n " + CsvPath() + " /2"});

    ModalScript::ClearShown();
    PropListExportCsv(true);  // an empty selection: the header alone
    EXPECT_EQ(Csv(), header);
    EXPECT_EQ(Popups(), QStringList{"0 objects writen to\n " + CsvPath() + " /2"});
    ObjectSelect(2);
    PropListExportCsv(true);
    EXPECT_EQ(Csv(), header + ";;z2;\n");

    // Read back on the same key: every field written again, one match per
    // line, as one command of the journal and one undo step.
    PropListExportCsv(false);
    ModalScript::ClearShown();
    Mark();
    PropListImportCsv(Path("export.csv"), "Z", "Z");
    ASSERT_EQ(Records().size(), 10);
    EXPECT_EQ(Records()[1], "OBJ_PROP A 0 1");
    EXPECT_EQ(UndoEntries().size(), 1);
    EXPECT_EQ(g_objAttribs[1].value("A"), "a b");
    EXPECT_EQ(g_objAttribs[2].value("Nobody", "none"), "");
    EXPECT_EQ(Popups(), QStringList{"4 objects properties imported\n/2"});

    // An export that cannot be written leaves the old table as it was.
    QFile old(Path("export.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("old");
    old.close();
    {
        UnwritableDir locked(m_dir.path());
        if (!locked.Active()) GTEST_SKIP() << "no way to make a folder unwritable here";
        ModalScript::ClearShown();
        PropListExportCsv(false);
        EXPECT_EQ(Popups(), QStringList{"Failed to open output file/2"});
        EXPECT_EQ(Csv(), "old");
    }
}

// With no set open there is nothing to export and no folder beside a data
// file: nothing is written, not even in the folder above the current one.
TEST_F(PropExport, NoSetWritesNothing)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("cwd"));
    ASSERT_TRUE(QDir::setCurrent(Path("cwd")));
    g_dataDir.clear();
    EXPECT_THAT(Traced([] { PropListExportCsv(false); }), HasSubstr("no data set open"));
    QDir::setCurrent(before);
    EXPECT_FALSE(QFile::exists(Path("export.csv")));
    EXPECT_FALSE(QFile::exists(Path("cwd/export.csv")));
    EXPECT_EQ(Popups(), QStringList());
}

// Real data: a ";" inside a value and the values RDKit reads, line by line.
TEST_F(PropExport, TextTableOfRealData)
{
    Start(0, "Cluster");
    ASSERT_EQ(ReadCopy("Data/NCI/first_200.props.sdf"), 200);
    PropListExportCsv(false);
    QList<QByteArray> lines = Csv().split('\n');
    const int column = lines[0].split(';').indexOf("LIPINSKI_VIOLATIONS");
    ASSERT_GE(column, 0);
    EXPECT_EQ(lines[1].split(';')[column], "0 0000");

    QProcess py;
    const QString bzr = "Projects/DbCLI/testData/bzr.sdf";
    py.start("/usr/bin/python3",
             {"-c",
              "import json, sys\nfrom rdkit import Chem\n"
              "s = Chem.SDMolSupplier(sys.argv[1], sanitize=False, removeHs=False)\n"
              "json.dump([m.GetProp('ACTIVITY') if m.HasProp('ACTIVITY') else '' for m in s if m is not None], "
              "sys.stdout)",
              RdkitDataPath(bzr)});
    ASSERT_TRUE(py.waitForFinished(60000) && py.exitCode() == 0) << py.readAllStandardError().toStdString();
    const QJsonArray activity = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(activity.size(), 163);
    ASSERT_EQ(ReadCopy(bzr), 163);
    PropListExportCsv(false);
    lines = Csv().split('\n');
    ASSERT_EQ(lines.size(), 1 + 163 + 1);  // header, objects, the end of the last line
    EXPECT_TRUE(lines.last().isEmpty());
    const int at = lines[0].split(';').indexOf("ACTIVITY");
    ASSERT_GE(at, 0);
    for (int obj = 0; obj < 163; ++obj)
        EXPECT_EQ(QString::fromUtf8(lines[obj + 1].split(';')[at]), activity[obj].toString()) << obj;
}

TEST_F(PropExport, Workbook)
{
    MakeTable();
    const QStringList names = g_propList.ExportNames(true);
    ASSERT_EQ(names, (QStringList{"A", "Nobody", kSuper, "Z"}));
    const QString book = Path("book.xlsx");
    ModalScript::QueueText(book);
    PropListExportXlsx(false);
    EXPECT_EQ(g_popupOpen, 0);
    const ModalScript::Shown& prompt = ModalScript::ShownLog().first();
    EXPECT_EQ(prompt.kind, ModalScript::Kind::SaveFile);
    EXPECT_EQ(prompt.text, "Save File");
    EXPECT_EQ(prompt.informative, "xlsx (*.xlsx)");
    EXPECT_EQ(prompt.defaultText, "");
    EXPECT_EQ(Popups(), QStringList{"4 objects writen to\n " + book + " /2"});

    const QJsonArray rows = XlsxCells(book);
    auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < rows.at(r).toArray().size(); ++c) {
            const QJsonArray cell = XlsxCell(rows, r, c);
            cells << (cell[0].isNull() ? "-" : cell[0].toString() + "/" + cell[1].toString());
        }
        return cells.join(' ');
    };
    ASSERT_EQ(rows.size(), 5);
    // "SMILE" after the properties; objects without a molecule have no SMILES.
    EXPECT_EQ(row(0), "Image/s A/s Nobody/s " + kSuper + "/s Z/s SMILE/s");
    EXPECT_EQ(row(1), "- 1/s - \\P/s z0/s -");
    EXPECT_EQ(row(2), "- a;b/s - - z1/s -");
    EXPECT_EQ(row(3), "- - - - z2/s -");
    EXPECT_EQ(row(4), "- two\nlines/s - - z5/s -");

    // Cancelled: nothing written, no note.
    ModalScript::ClearShown();
    ModalScript::QueueCancel();
    PropListExportXlsx(true);
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_TRUE(Popups().isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"book.xlsx"});

    // A save that fails says so instead of counting.
    ModalScript::ClearShown();
    ModalScript::QueueText(Path("missing/book.xlsx"));
    PropListExportXlsx(false);
    EXPECT_EQ(Popups(), QStringList{"Failed to open output file/2"});
    EXPECT_EQ(g_popupOpen, 0);
}

// What a sheet cannot hold is cut or left out and named in the note: a text
// beyond 32,767 characters, properties beyond its 16,384 columns ("Image"
// and "SMILE" keep theirs), objects beyond its rows (a smaller sheet stands
// in for 1,048,576 rows).  Literal "_xHHHH_" texts show as typed; the text
// table keeps every value whole.
TEST_F(PropExport, WhatTheSheetCannotHoldIsNamed)
{
    Start(3, "Cluster");
    const QString longText = QString(40000, 'y') + "end";
    const QStringList codes = {"_x0041_", "a_x00e9_b", "__x0041__", "_x005F_", "_x12_", "_X0041_"};
    g_objAttribs[0]["Long"] = longText;
    for (int k = 0; k < codes.size(); ++k) g_objAttribs[1][QString("Code%1").arg(k)] = codes[k];
    g_objAttribs[2]["Long"] = "short";
    PropListRebuild();
    const QString book = Path("book.xlsx");
    ModalScript::QueueText(book);
    PropListExportXlsx(false);
    EXPECT_EQ(Popups(), QStringList{"3 objects writen to\n " + book + " \n1 values cut to 32,767 characters/6"});
    QJsonArray rows = XlsxCells(book, true);
    ASSERT_EQ(rows.size(), 4);
    const QStringList names = g_propList.ExportNames(true);
    const int longAt = names.indexOf("Long") + 1;
    EXPECT_EQ(XlsxCell(rows, 1, longAt)[0].toString(), longText.left(32767));
    EXPECT_EQ(XlsxCell(rows, 3, longAt)[0].toString(), "short");
    for (int k = 0; k < codes.size(); ++k)
        EXPECT_EQ(XlsxCell(rows, 2, names.indexOf(QString("Code%1").arg(k)) + 1)[0].toString(), codes[k]);

    // The text table cuts nothing.
    PropListExportCsv(false);
    const QList<QByteArray> lines = Csv().split('\n');
    ASSERT_EQ(lines.size(), 5);
    const int csvLong = lines[0].split(';').indexOf("Long");
    EXPECT_EQ(QString::fromUtf8(lines[1].split(';')[csvLong]), longText);
    for (int k = 0; k < codes.size(); ++k)
        EXPECT_EQ(QString::fromUtf8(lines[2].split(';')[lines[0].split(';').indexOf(QString("Code%1").arg(k).toUtf8())]),
                  codes[k]);

    // 16,390 properties: 8 columns do not fit, "Image" and "SMILE" do.
    Start(2, "Cluster");
    for (int k = 0; k < 16390; ++k) g_objAttribs[0][QString("P%1").arg(k, 5, 10, QChar('0'))] = QString::number(k);
    g_objAttribs[1]["P00000"] = "first";
    PropListRebuild();
    ModalScript::ClearShown();
    ModalScript::QueueText(book);
    PropListExportXlsx(false);
    EXPECT_EQ(Popups(), QStringList{"2 objects writen to\n " + book + " \n8 columns left out/6"});
    rows = XlsxCells(book);
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(rows.at(0).toArray().size(), 16384);
    EXPECT_EQ(XlsxCell(rows, 0, 16383)[0].toString(), "SMILE");
    EXPECT_EQ(XlsxCell(rows, 0, 16382)[0].toString(), "P16381");
    EXPECT_EQ(XlsxCell(rows, 1, 16382)[0].toString(), "16381");
    EXPECT_EQ(XlsxCell(rows, 2, 1)[0].toString(), "first");

    // A sheet of 3 rows: the header and two objects; nothing fits a sheet of
    // none, and every refused cell is counted.
    Start(5, "Cluster");
    for (int obj = 0; obj < 5; ++obj) g_objAttribs[size_t(obj)]["A"] = QString("a%1").arg(obj);
    g_objHidden[1] = 1;
    PropListRebuild();
    {
        XlsxDocument::LimitsForTest small(3, XlsxDocument::kMaxColumns);
        ModalScript::ClearShown();
        ModalScript::QueueText(book);
        PropListExportXlsx(false);
    }
    EXPECT_EQ(Popups(), QStringList{"2 objects writen to\n " + book + " \n2 rows left out/6"});
    rows = XlsxCells(book);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(XlsxCell(rows, 2, 1)[0].toString(), "a2");
    {
        XlsxDocument::LimitsForTest none(0, XlsxDocument::kMaxColumns);
        ModalScript::ClearShown();
        ModalScript::QueueText(book);
        PropListExportXlsx(false);
    }
    EXPECT_EQ(Popups(), QStringList{"0 objects writen to\n " + book + " \n4 rows left out\n2 values could not be written/6"});
    EXPECT_EQ(XlsxDocument::RowLimit(), XlsxDocument::kMaxRows);
}

TEST_F(PropExport, Import)
{
    // Keys: 0 "k0", 1 defined but empty, 2 and 3 (deleted) share "dup", 4 none.
    Start(5, "Cluster");
    const char* keys[] = {"k0", "", "dup", "dup", nullptr};
    for (int obj = 0; obj < 5; ++obj)
        if (keys[obj]) g_objAttribs[size_t(obj)]["K"] = keys[obj];
    g_objDeleted[3] = 1;
    PropListRebuild();

    struct Case {
        const char* what;
        QByteArray text;
        const char* keyColumn;
        QStringList values;  // V and W of objects 0..3, "-" for none
        QString note;
    };
    const QString failed = "Failed to read input file/2";
    const Case cases[] = {
        {"keys, the empty key, the last of two, a deleted object", "K;V\nk0;x\n;y\ndup;z\nnone;w\n", "K",
         {"x -", "y -", "- -", "z -"}, "3 objects properties imported\n/2"},
        {"CR LF line ends", "K;V;W\r\nk0;x;w\r\n", "K", {"x w", "- -", "- -", "- -"},
         "1 objects properties imported\n/2"},
        {"an empty name keeps its place: values stay under their names", "K;;V;\nk0;x;y\n", "K",
         {"y -", "- -", "- -", "- -"},
         "1 objects properties imported\n/2"},
        {"short lines write no missing fields", "K;V;W\nk0;x\n\ndup\n", "K", {"x -", "- -", "- -", "- -"},
         "3 objects properties imported\n/2"},
        {"no key column", "A;V\nk0;x\n", "K", {"- -", "- -", "- -", "- -"}, "0 objects properties imported\n/2"},
        {"an empty first line", "\nK;V\nk0;x\n", "K", {"- -", "- -", "- -", "- -"}, failed},
        {"no first line", "", "K", {"- -", "- -", "- -", "- -"}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& props : g_objAttribs) {
            props.remove("V");
            props.remove("W");
        }
        QFile f(Path("in.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        ModalScript::ClearShown();
        Traced([&] { PropListImportCsv(Path("in.csv"), c.keyColumn, "K"); });
        QStringList values;
        for (int obj = 0; obj < 4; ++obj)
            values << g_objAttribs[size_t(obj)].value("V", "-") + " " + g_objAttribs[size_t(obj)].value("W", "-");
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(Popups(), QStringList{c.note});
    }
    ModalScript::ClearShown();
    PropListImportCsv(Path("missing.csv"), "K", "K");
    EXPECT_EQ(Popups(), QStringList{failed});

    // "PROTECT" sets the protect flag; each value is journalled, and the
    // import is one command of the journal and one undo step, which takes
    // every value back.
    QFile f(Path("in.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("K;V;PROTECT\nk0;p;Y\n");
    f.close();
    Mark();
    const std::vector<QMap<QString, QString>> before(g_objAttribs.begin(), g_objAttribs.begin() + 4);
    PropListImportCsv(Path("in.csv"), "K", "K");
    EXPECT_EQ(g_objProtected[0], 1);
    EXPECT_EQ(Records(), (QStringList{"COMMAND BEGIN Import from text file", "OBJ_PROP V 0 p", "OBJ_PROP PROTECT 0 Y",
                                      "COMMAND END Import from text file"}));
    EXPECT_EQ(UndoEntries(), QStringList{"Import from text file[Import from text file]"});
    UndoGroupUndo();
    const std::vector<QMap<QString, QString>> after(g_objAttribs.begin(), g_objAttribs.begin() + 4);
    EXPECT_EQ(after, before);
    EXPECT_EQ(g_objProtected[0], 0);

    // A binary file neither crashes nor hangs.
    QByteArray bytes(1 << 16, '\0');
    ProjectSrand(7);
    for (char& b : bytes) b = char(ProjectRand() & 0xff);
    bytes.prepend("K;V\n");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    Traced([&] { PropListImportCsv(Path("in.csv"), "K", "K"); });
}

// What the import reads of outside files: a FIFO whose writer never ends it
// and a directory are refused before a byte is read; a line past 1 MiB costs
// that line alone (one at the limit is read); a first line past it and a
// file past 64 MiB are refused whole.
TEST_F(PropExport, ImportReadsOnlyRegularFilesWithinItsBounds)
{
    Start(3, "Cluster");
    for (int obj = 0; obj < 3; ++obj) g_objAttribs[size_t(obj)]["K"] = QString("k%1").arg(obj);
    PropListRebuild();
    auto import = [this](const QString& path) {
        for (auto& props : g_objAttribs) props.remove("V");
        ModalScript::ClearShown();
        Traced([&] { PropListImportCsv(path, "K", "K"); });
        QStringList values;
        for (int obj = 0; obj < 3; ++obj) values << g_objAttribs[size_t(obj)].value("V", "-").left(8);
        return (values.join(' ') + " | " + Popups().join(" | ")).toStdString();
    };
    auto write = [this](const QString& name, const QByteArray& bytes, qint64 size = -1) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        if (size >= 0) f.resize(size);  // the rest a hole of zeros
        return Path(name);
    };
    const std::string refused = "- - - | Failed to read input file: ";
    {
        StalledFifo fifo(Path("fifo.csv"), "K;V\nk0;x\n");
        ASSERT_TRUE(fifo.Active());
        EXPECT_EQ(import(Path("fifo.csv")), refused + "it is not a regular file/2");
    }
    EXPECT_EQ(import(m_dir.path()), refused + "it is not a regular file/2");

    const QByteArray atLimit = "k2;" + QByteArray(int(kImportLineMaxBytes) - 3, 'b');
    EXPECT_EQ(import(write("long.csv", "K;V\nk0;" + QByteArray(int(kImportLineMaxBytes), 'a') + "\nk1;y\r\n" +
                                           atLimit + "\n")),
              "- y bbbbbbbb | 2 objects properties imported\n1 lines longer than 1 MiB left out/2");
    EXPECT_EQ(import(write("header.csv", "K;" + QByteArray(int(kImportLineMaxBytes), 'V') + "\nk0;x\n")),
              refused + "its first line is longer than 1 MiB/2");
    EXPECT_EQ(import(write("big.csv", "K;V\nk0;x\n", kImportMaxBytes + 1)), refused + "it is larger than 64 MiB/2");
    EXPECT_EQ(import(write("fits.csv", "K;V\nk0;x\n", kImportMaxBytes)),
              "x - - | 1 objects properties imported\n1 lines longer than 1 MiB left out/2");
}
