// The journal reader on its own: the header, every keyword's fields and
// structures, the records it calls bad, and which journals hold edits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tomove/Journal.h"
#include "tomove/JournalReader.h"

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Reads one record from the text; the record after it must be the marker
// "OBJ_DELETE 1 1", so that the words consumed are checked too.
JournalRecord ReadOne(const QByteArray& text)
{
    LogKeywordsInit();
    QByteArray bytes = text + "\nOBJ_DELETE\n1\n1\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    JournalReader reader(&buffer);
    JournalRecord r;
    EXPECT_TRUE(reader.Next(r));
    JournalRecord marker;
    if (!r.bad) {
        EXPECT_TRUE(reader.Next(marker)) << text.toStdString();
        EXPECT_EQ(marker.keyword, "OBJ_DELETE") << text.toStdString();
        EXPECT_EQ(marker.f2, "1");
        EXPECT_TRUE(reader.AtEnd());
    }
    return r;
}

// A damaged journal kept beside this test.
QByteArray DamagedJournal(const char* name)
{
    QFile file(QStringLiteral(VELDRA_SOURCE_DIR "/tests/src/tomove/damaged_journals/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

JournalHeader Header(QByteArray text)
{
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    JournalReader reader(&buffer);
    return reader.ReadHeader();
}

}  // namespace

TEST(JournalReader, FieldsOfThePlainKeywords)
{
    struct Case {
        QByteArray text;
        int type;
        QString f1, f2, f3;
    };
    const Case cases[] = {
        {"OBJ_MOVE %5CGroup%201 7", LOG_OBJ_MOVE, "\\Group 1", "7", ""},
        {"OBJ_PROP Assay%20x 3 a%C3%ABb", LOG_OBJ_PROP, "Assay x", "3", "a\nb"},
        {"OBJ_PROP P 3 No_Info", LOG_OBJ_PROP, "P", "3", ""},
        {"OBJ_PROP P 3 Zo%c3%ab%C3%ABNo%5FInfo", LOG_OBJ_PROP, "P", "3", QString::fromUtf8("Zoë\nNo_Info")},
        {"OBJ_PROPFULL Cluster 2 %5CA%5CB", LOG_OBJ_PROPFULL, "Cluster", "2", "\\A\\B"},
        {"OBJ_UNDELETE 7 3%200 12", LOG_OBJ_UNDELETE, "7", "3 0", "12"},
        {"TAG_Current T No_Info 5", LOG_TAG_CURRENT, "T", "", "5"},
        {"CLUSTER_MOVE %5CG 12.500%20-3.000", LOG_CLUSTER_MOVE, "\\G", "12.500 -3.000", ""},
        {"CLUSTER_MERGE %3EOUT%3C %5CS%5CA", LOG_CLUSTER_MERGE, ">OUT<", "\\S\\A", ""},
        {"UNDO 17 No_Info", LOG_UNDO, "17", "", ""},
        {"PORT_ADD x y", LOG_PORT_ADD, "x", "y", ""},
        {"NO_SUCH_WORD x y", -1, "x", "y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const JournalRecord r = ReadOne(c.text);
        EXPECT_FALSE(r.bad);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.keyword, c.text.left(c.text.indexOf(' ')));
        EXPECT_EQ(r.f1, c.f1);
        EXPECT_EQ(r.f2, c.f2);
        EXPECT_EQ(r.f3, c.f3);
        EXPECT_EQ(QByteArray(r.keyword + ' ' + r.words.join(' ')), c.text);  // the words as read
    }
}

TEST(JournalReader, Structures)
{
    const JournalRecord times = ReadOne("LOGFOCUSTIME 3 150.5 7 200 LOGFOCUSTIME LOGFOCUSTIME");
    EXPECT_FALSE(times.bad);
    EXPECT_EQ(times.focusTimes, (std::vector<std::pair<int, float>>{{3, 150.5f}, {7, 200.0f}}));

    const JournalRecord colours = ReadOne("COLPROP\n2\n0\n1\nMW\n255 0 0\n0 0 255\n1\n1\n12\n0.5 9.5\n"
                                          "1\n1 2\n10 20 30\n2\n0\n1 1 1\n1\n2 2 2\n0\n0");
    ASSERT_FALSE(colours.bad) << colours.badWord.toStdString();
    const ColoredDispOptions& c = colours.colouring;
    EXPECT_EQ(colours.colored3DSlot, 2);
    EXPECT_FALSE(c.active[0]);
    EXPECT_TRUE(c.active[1]);
    EXPECT_FALSE(c.active[2] || c.active[3]);
    EXPECT_EQ(c.property[1], "MW");
    EXPECT_EQ(c.color1[1], QColor(255, 0, 0));
    EXPECT_EQ(c.color2[1], QColor(0, 0, 255));
    EXPECT_TRUE(c.includeFiltered[1] && c.colorRamp[1]);
    EXPECT_EQ(c.bins[1], 12);
    EXPECT_FLOAT_EQ(c.vmin[1], 0.5f);
    EXPECT_FLOAT_EQ(c.vmax[1], 9.5f);
    ASSERT_EQ(c.barColors[1].size(), 1);
    EXPECT_EQ(c.barColors[1][0].hi, 2.0);
    EXPECT_EQ(c.barColors[1][0].color, QColor(10, 20, 30));
    ASSERT_EQ(c.rampStops[1].size(), 2);
    EXPECT_EQ(c.rampStops[1][1].pos, 1.0);
    EXPECT_EQ(c.rampStops[1][1].color, QColor(2, 2, 2));

    const JournalRecord filters =
        ReadOne("FILTERS r1%20and%20r2 2 Mol%20Wt 1 4 0 1 2.5 7 empty empty empty 0 0 "
                "empty 0 5 1 0 0 0 empty empty a%2Fb -86400000 1700000000000");
    ASSERT_FALSE(filters.bad) << filters.badWord.toStdString();
    EXPECT_EQ(filters.filterExpression, "r1 and r2");
    ASSERT_EQ(filters.filters.size(), 2u);
    const FilterRule& a = filters.filters[0];
    EXPECT_EQ(a.property, "Mol Wt");
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.number, 4);
    EXPECT_EQ(a.passInvalid, 1);
    EXPECT_FLOAT_EQ(a.max, 7);
    const FilterRule& b = filters.filters[1];
    EXPECT_EQ(b.property, "");
    EXPECT_EQ(b.pattern, "a/b");
    EXPECT_EQ(b.from, QDateTime(QDate(1969, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(b.to.toMSecsSinceEpoch(), 1700000000000LL);
    EXPECT_EQ(ReadOne("FILTERS empty 0").filterExpression, "");

    const JournalRecord hidden = ReadOne("HIDDENPROP 2 2 A B%20C");
    EXPECT_EQ(hidden.names, (QStringList{"A", "B C"}));
}

// A bad record names the word at fault: counts out of range or beyond the
// file, numbers that are not finite, fields cut by the end of the file.
TEST(JournalReader, BadRecords)
{
    struct Case {
        QByteArray text;
        QByteArray word;
        bool toItsEnd = false;  // a value out of range: the record is read whole
    };
    const Case cases[] = {
        {"LOGFOCUSTIME LOGFOCUSTIME LOGFOCUSTIME", "LOGFOCUSTIME"},
        {"LOGFOCUSTIME 3 nan LOGFOCUSTIME LOGFOCUSTIME", "nan", true},
        {"LOGFOCUSTIME x 5 LOGFOCUSTIME LOGFOCUSTIME", "x"},
        // A value out of range: the structure is read to its end.
        {"COLPROP -1 1 P 1 2 3 4 5 6 0 1 10 0 inf 0 0 0 0 0", "inf", true},
        {"COLPROP -1 1 P 1 2 3 4 5 6 0 1 10 0 1 -1 0", "-1"},
        {"COLPROP -1 1 P 1 2 3 4 5 6 0 1 10 0 1 2147483648 0", "2147483648"},
        {"COLPROP -1 1 P 1 2 x 4 5 6 0 0 0 0 0", "x"},
        // Finite as a double, infinite as the float that stores it.
        {"COLPROP -1 1 P 1 2 3 4 5 6 0 1 10 1e39 1 0 0 0 0 0", "1e39", true},
        {"LOGFOCUSTIME 3 3.5e38 LOGFOCUSTIME LOGFOCUSTIME", "3.5e38", true},
        {"FILTERS empty 1 P 0 1 0 0 -1e39 1 empty empty x 0 0", "-1e39", true},
        {"FILTERS empty -1", "-1"},
        {"FILTERS empty 2147483648", "2147483648"},
        {"FILTERS empty 99999", "99999"},  // more rules than the file can hold
        {"FILTERS empty 1 P 0 1 0 0 nan 1 empty empty x 0 0", "nan", true},
        {"HIDDENPROP -1 -1 A", "-1"},
        {"HIDDENPROP 2147483648 0", "2147483648"},
        {"OBJ_PROP P", "end of file"},
        {"OBJ_UNDELETE 7 3%200", "end of file"},
        {"CLUSTER_MOVE %5CG 12.5", "end of file"},  // the last word has no line end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        LogKeywordsInit();
        // Cut cases end the file; the others are followed by a record.
        // A whole record before it: the record's place and number.
        const bool cut = c.word == "end of file";
        QByteArray bytes = "OBJ_PROP\nP\n1\nx\n  \n" + (cut ? c.text : c.text + "\n");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        JournalReader reader(&buffer);
        JournalRecord r;
        ASSERT_TRUE(reader.Next(r));
        EXPECT_FALSE(r.bad || r.cut);
        EXPECT_EQ(r.number, 1);
        ASSERT_TRUE(reader.Next(r));
        EXPECT_TRUE(r.bad);
        EXPECT_EQ(r.badWord, c.word);
        // Only a record the input ends inside is torn.
        EXPECT_EQ(r.cut, cut);
        EXPECT_EQ(r.start, 18);  // after the white space
        EXPECT_EQ(r.number, 2);
        if (c.toItsEnd) {
            EXPECT_TRUE(reader.AtEnd());
        }
    }
}

TEST(JournalReader, Headers)
{
    struct Case {
        QByteArray text;
        QStringList files;
        QString property;
        bool counted, bad;
    };
    const Case cases[] = {
        {"2\n%2Fa%20b.sdf\nc.sdf\nCluster%20x\n", {"/a b.sdf", "c.sdf"}, "Cluster x", true, false},
        {"MolPort\n", {}, "MolPort", false, false},
        {"0\nHalbrin\n", {}, "Halbrin", true, false},
        {"-1\nx\n", {}, "x", true, true},
        {"2147483648\na\nb\n", {}, "a", true, true},
        {"3\na\n", {}, "a", true, true},
        {"", {}, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const JournalHeader h = Header(c.text);
        if (!c.bad) EXPECT_EQ(h.files, c.files);
        EXPECT_EQ(h.groupingProperty, c.property);
        EXPECT_EQ(h.countGiven, c.counted);
        EXPECT_EQ(h.bad, c.bad);
    }
}

// Bytes no writer writes (the NULs a power loss leaves in place of what was
// written, raw 8-bit text) are no record nor an unknown keyword: the record
// they fall in comes back damaged, and the reading goes on at the next
// whole record after them, not at a field that happens to be a keyword; a
// damage that no whole record follows is a torn tail.
TEST(JournalReader, DamageCostsTheRecordsItHitAndTheReadingGoesOn)
{
    LogKeywordsInit();
    // Each word on a line, as the writers write them; the third record's
    // value is a keyword.
    const QList<QByteArray> records = {"OBJ_PROP P 1 a",        "PROTECT 2 2",           "OBJ_PROP P 3 UNDO",
                                       "OBJ_DELETE 4 4",        "CLUSTER_HIDE %5CA YES", "UNDO 7 3"};
    QByteArray clean = "1\nset.sdf\nOther\n";
    std::vector<int> starts;
    for (QByteArray r : records) {
        starts.push_back(clean.size());
        clean += r.replace(' ', '\n') + '\n';
    }
    const QByteArray nuls(256, '\0');
    auto overwrite = [&](int at, int length) { return clean.left(at) + nuls.left(length) + clean.mid(at + length); };
    auto insert = [&](int at, const QByteArray& bytes) { return clean.left(at) + bytes + clean.mid(at); };
    struct Case {
        const char* what;
        QByteArray text;
        const char* read;  // the keywords read, "!" for a damaged record, "!cut" for a torn one
        int resumesAt;     // the record the reading resumes at (-1: none)
    };
    const Case cases[] = {
        {"a field overwritten", overwrite(starts[1] + 8, 3), "OBJ_PROP ! OBJ_PROP OBJ_DELETE CLUSTER_HIDE UNDO", 2},
        // The reading does not resume at "UNDO", the value of the record hit.
        {"over the end of one record into the next", overwrite(starts[1] + 10, 7),
         "OBJ_PROP ! OBJ_DELETE CLUSTER_HIDE UNDO", 3},
        // The record after the run is whole: it counts.
        {"a run glued to a keyword", insert(starts[3], nuls), "OBJ_PROP PROTECT OBJ_PROP ! OBJ_DELETE CLUSTER_HIDE UNDO",
         3},
        {"a run over the line end before a record", overwrite(starts[3] - 5, 5),
         "OBJ_PROP PROTECT ! OBJ_DELETE CLUSTER_HIDE UNDO", 3},
        {"a run over a line end inside a record", overwrite(starts[3] + 9, 2),
         "OBJ_PROP PROTECT OBJ_PROP ! CLUSTER_HIDE UNDO", 4},
        {"a run on a line of its own", insert(starts[3], nuls + "\n"),
         "OBJ_PROP PROTECT OBJ_PROP ! OBJ_DELETE CLUSTER_HIDE UNDO", 3},
        {"8-bit text in a field", insert(starts[4] + 14, "\xc3\xa9"), "OBJ_PROP PROTECT OBJ_PROP OBJ_DELETE ! UNDO", 5},
        {"from the middle of a record to the end", overwrite(starts[4] + 14, clean.size() - starts[4] - 14),
         "OBJ_PROP PROTECT OBJ_PROP OBJ_DELETE !cut", -1},
        {"nothing whole after it", overwrite(starts[4] + 2, 4).left(clean.size() - 3),
         "OBJ_PROP PROTECT OBJ_PROP OBJ_DELETE !cut", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.text;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        JournalReader reader(&buffer);
        EXPECT_FALSE(reader.ReadHeader().bad);
        QStringList read;
        JournalRecord r;
        while (reader.Next(r)) {
            if (!r.damaged) {
                EXPECT_FALSE(r.bad) << r.badWord.toStdString();
                read << QString::fromLatin1(r.keyword);
                continue;
            }
            read << (r.cut ? "!cut" : "!");
            EXPECT_TRUE(r.bad);
            EXPECT_EQ(r.badWord, "damaged");
            // Where the reading resumes: the start of a whole record.
            if (c.resumesAt >= 0) {
                const int shift = bytes.size() - clean.size();
                EXPECT_EQ(r.start + r.damagedBytes, starts[size_t(c.resumesAt)] + shift);
            }
        }
        EXPECT_EQ(read.join(' '), c.read);
    }

    // A damaged header: the records after it are read.
    QByteArray bytes = "1\nse" + nuls.left(9) + "\nOther\n" + clean.mid(starts[0]);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    JournalReader reader(&buffer);
    const JournalHeader h = reader.ReadHeader();
    EXPECT_TRUE(h.bad && h.damaged);
    EXPECT_EQ(h.damagedBytes, 4 + 9 + 7);
    JournalRecord r;
    int whole = 0;
    while (reader.Next(r)) whole += r.bad ? 0 : 1;
    EXPECT_EQ(whole, 6);
}

// Damage never makes a record out of a value, nor gives a record a value:
// after bytes no writer writes the reading resumes only at a line that
// begins a record (a property named like a keyword, with its object and
// value after it, begins none), and a record followed by words that fit no
// record (a line written twice) is damage, whatever its own words hold; the
// reading goes on at the next whole record.  The journals end with values
// typed on objects 1 to 4 of cdk2.sdf: mkE30, then their damage.
TEST(JournalReader, DamageNeverMakesARecordOrAValue)
{
    LogKeywordsInit();
    struct Case {
        const char* file;
        // The records read after the grouping and the move: "object=value"
        // for a value; "!" and the word at fault for damage, "-" and the word
        // for damage that holds no record (a keyword line or a record's last
        // line written twice);
        // any other record by its keyword.
        const char* read;
    };
    const Case cases[] = {
        // The run took the keyword line of a value of "HOMOTHETY" or "UNDO".
        {"nuls_before_homothety.log", "1=mkE30 !damaged 4=mkE34"},
        {"nuls_then_homothety_line.log", "1=mkE30 !damaged 4=mkE34"},
        {"nuls_before_undo.log", "1=mkE30 !damaged 4=mkE34"},
        {"nuls_then_undo_line.log", "1=mkE30 !damaged 4=mkE34"},
        // The last two edits, 2=mkE31 and 3=mkE32, with one line written twice.
        {"twice_first_keyword.log", "1=mkE30 -mkE31 2=mkE31 3=mkE32"},
        {"twice_first_name.log", "1=mkE30 !mkE31 3=mkE32"},
        {"twice_first_object.log", "1=mkE30 !mkE31 3=mkE32"},
        {"twice_first_value.log", "1=mkE30 2=mkE31 -mkE31 3=mkE32"},
        {"twice_second_keyword.log", "1=mkE30 2=mkE31 -mkE32 3=mkE32"},
        {"twice_second_name.log", "1=mkE30 2=mkE31 !mkE32"},
        {"twice_second_object.log", "1=mkE30 2=mkE31 !mkE32"},
        {"twice_second_value.log", "1=mkE30 2=mkE31 3=mkE32 -mkE32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QByteArray bytes = DamagedJournal(c.file);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        JournalReader reader(&buffer);
        EXPECT_FALSE(reader.ReadHeader().bad);
        QStringList read;
        JournalRecord r;
        for (const char* keyword : {"RECLUSTER", "CLUSTER_MOVE"}) {
            ASSERT_TRUE(reader.Next(r));
            EXPECT_EQ(r.keyword, keyword);
        }
        qint64 number = 2;
        while (reader.Next(r)) {
            // A keyword line written twice takes no number.
            EXPECT_EQ(r.number, r.noRecord ? number : ++number);
            if (r.damaged) {
                read << (r.noRecord ? "-" : "!") + QString::fromLatin1(r.badWord);
                // Resumed at the start of a line, or at the end.
                const qint64 resume = r.start + r.damagedBytes;
                EXPECT_TRUE(resume == bytes.size() || bytes[int(resume) - 1] == '\n') << resume;
            } else if (!r.bad && r.keyword == "OBJ_PROP" && r.f1 == "MODEL.CCRATIO") {
                read << r.f2 + "=" + r.f3;
            } else {
                read << QString::fromLatin1(r.keyword + (r.cut ? " cut" : r.bad ? " bad" : ""));
            }
        }
        EXPECT_EQ(read.join(' ').toStdString(), c.read);
    }
}

// The marks of an undo step of several records ("STEP BEGIN" after its first
// record, "STEP END" after its last) are whole records after damage: the
// reading resumes at a mark right after the damage, and a property named
// like the mark's keyword, with its object and value after it, is none.
// The journals hold a value of object 1, a step of the values of objects 2
// (its property named "STEP", the value "BEGIN") and 3, and a deletion.
TEST(JournalReader, StepMarksAreReadAfterDamage)
{
    LogKeywordsInit();
    struct Case {
        const char* file;
        // After the grouping: "[" and "]" the marks, "name@object=value" a
        // value, "!" damage, "-" damage that holds no record (a line
        // written twice), any other record by its keyword.
        const char* read;
    };
    const Case cases[] = {
        {"step_nuls_in_first_record.log", "! [ STEP@2=BEGIN P@3=a ] OBJ_DELETE"},
        {"step_nuls_before_property_named_step.log", "P@1=a [ ! P@3=a ] OBJ_DELETE"},
        {"step_nuls_in_last_record.log", "P@1=a [ STEP@2=BEGIN ! ] OBJ_DELETE"},
        {"step_twice_end_keyword.log", "P@1=a [ STEP@2=BEGIN P@3=a - ] OBJ_DELETE"},
        {"step_twice_begin_name.log", "P@1=a [ - STEP@2=BEGIN P@3=a ] OBJ_DELETE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QByteArray bytes = DamagedJournal(c.file);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        JournalReader reader(&buffer);
        EXPECT_FALSE(reader.ReadHeader().bad);
        JournalRecord r;
        ASSERT_TRUE(reader.Next(r));
        EXPECT_EQ(r.keyword, "RECLUSTER");
        QStringList read;
        while (reader.Next(r)) {
            if (r.damaged) {
                read << (r.noRecord ? "-" : "!");
                // Resumed at the start of a line, or right after the bad
                // bytes, which took the line end.
                const qint64 resume = r.start + r.damagedBytes;
                EXPECT_TRUE(bytes[int(resume) - 1] == '\n' || bytes[int(resume) - 1] == '\0') << resume;
            } else if (r.bad) {
                read << "bad " + QString::fromLatin1(r.keyword);
            } else if (r.keyword == "STEP") {
                read << (r.f1 == "BEGIN" ? "[" : r.f1 == "END" ? "]" : "?");
                EXPECT_EQ(r.f2, "paste");
            } else if (r.keyword == "OBJ_PROP") {
                read << r.f1 + "@" + r.f2 + "=" + r.f3;
            } else {
                read << QString::fromLatin1(r.keyword);
            }
        }
        EXPECT_EQ(read.join(' ').toStdString(), c.read);
    }
}

// Whether a journal holds edits its data files lack, which a save must not
// throw away: values, deletions, protect flags, property removals, view
// times and objects made in the session do; a header, groupings, group
// moves, colouring and the compaction's marks do not.  A file that cannot
// be read may hold any.
TEST(JournalReader, EditsTheDataFilesLack)
{
    LogKeywordsInit();
    QTemporaryDir dir;
    const QByteArray header = "1\n%2Fx%2Fa.sdf\nCluster\n";
    const QByteArray noEdits = "RECLUSTER\nCluster\nCluster\nCLUSTER_MOVE\nG1\n1.000%202.000\n"
                               "LOGFOCUSTIME\nLOGFOCUSTIME\nLOGFOCUSTIME\nDELPROP\nHalbrin\nHalbrin\n"
                               "SET_CLUSTERPROP\nCluster\nCluster\nCOLPROP\n-1\n0\n0\n0\n0\n";
    struct Case {
        const char* what;
        QByteArray records;
        bool edits;
    };
    const Case cases[] = {
        {"header alone", "", false},
        {"groupings, a move, a compaction's marks", noEdits, false},
        {"a value", noEdits + "OBJ_PROP\nNote\n2\nfirst\n", true},
        {"a deletion", "OBJ_DELETE\n4\n4\n", true},
        {"a deletion cut by a kill", "OBJ_DELETE\n4\n", true},
        {"a property removed", "DELPROP\nNote\nNote\n", true},
        {"a view time", "LOGFOCUSTIME\n3\n250\nLOGFOCUSTIME\nLOGFOCUSTIME\n", true},
        {"a pasted molecule", "OBJ_NEW\n7\nabc\n", true},
        {"a protect flag", "PROTECT\n1\n1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("log.log");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(header + c.records);
        f.close();
        EXPECT_EQ(JournalHoldsEdits(path), c.edits);
        EXPECT_EQ(JournalFileHeader(path).files, QStringList{"/x/a.sdf"});
    }
    EXPECT_FALSE(JournalHoldsEdits(dir.filePath("none.log")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("unreadable.log"));
    EXPECT_TRUE(JournalHoldsEdits(dir.filePath("unreadable.log")));
}
