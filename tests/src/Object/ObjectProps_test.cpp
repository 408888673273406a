// Property values: the read path and every write path with what each keeps in
// step (changed and erased marks, protect flag, labels, journal, undo).
#include <climits>
#include <cmath>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/SirelMain.h"
#include "support/ComboTestSupport.h"
#include "support/JournalTestSupport.h"

using ::testing::HasSubstr;

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Attribs = std::vector<QMap<QString, QString>>;
using Marks = std::vector<QMap<QString, bool>>;

// Three objects: 0 defines A and B, 1 defines A, 2 defines nothing.
void MakeFixture()
{
    // Empties the property maps before the table is sized, so each case starts from the same three
    // objects whatever an earlier case wrote.
    g_objAttribs.assign(3, {});
    ObjectTableAlloc(3);
    // The bound the write paths check: the cases on object 3 and on -1 both expect a trace, so 3
    // is the first index out of range.
    g_objCount = 3;
    g_objAttribs[0] = {{"A", "a0"}, {"B", "b0"}};
    g_objAttribs[1] = {{"A", "a1"}};
    // Rebuilds the property list from the maps just filled, so A and B are known; the combo checks
    // later expect " None", "A", "B" from this.
    PropListRebuild();
    // Journalling and undo recording are switched on here because the cases expect journal records
    // and undo commands to appear.
    g_logSuspended = false;
    g_undoRecording = true;
    journaltest::OpenJournal();
    // The stack is emptied after the journal opens, so a case sees only the commands its own act
    // pushes.
    journaltest::UndoFreshStack();
}

// Forgets the records and undo commands so far.
void StartRecording()
{
    // Only records written after this mark are returned by JournalRecords.
    journaltest::JournalMark();
    journaltest::UndoFreshStack();
}

// Journal records, then "undo" and the text of each command pushed.
QStringList Records()
{
    // Journal records come first, then the undo commands with an "undo " prefix, so one expected
    // list such as {"OBJ_PROP A 2 ", "undo object property"} covers both.
    QStringList out = journaltest::JournalRecords();
    for (const QString& entry : journaltest::UndoEntries()) out << "undo " + entry;
    return out;
}

// Builds an expected changed or erased map with each name set to true: Mark({"A"}) gives {A:
// true}, and an empty list gives an empty map.
QMap<QString, bool> Mark(std::initializer_list<QString> names)
{
    QMap<QString, bool> m;
    for (const QString& n : names) m[n] = true;
    return m;
}

// One row of the write-path table; the loop below runs each row on a fresh fixture.
struct WriteCase {
    const char* what;
    std::function<void()> prepare;  // runs before the recording starts
    std::function<void()> act;
    // An empty trace means stderr is not checked at all, not that it must be empty.
    QString trace;                  // a trace line the act must write ("" for none)
    QStringList records;            // journal records, then the undo commands
    std::function<void()> check;    // the maps afterwards; null: nothing changed
};

}  // namespace

TEST(ObjectProps, WritePaths)
{
    // An empty std::function, used both as "no prepare step" and as "no check, compare the maps
    // with their snapshots".
    const std::function<void()> none;
    const WriteCase cases[] = {
        {"reading an undefined property gives an empty text and adds no key", none,
         [] { EXPECT_EQ(ObjectGetAttrib(2, "A"), ""); }, "", {}, none},
        {"writing an empty text defines the property", none, [] { ObjectSetAttrib(2, "A", "", true, true); }, "",
         {"OBJ_PROP A 2 ", "undo object property"},
         [] {
             // An empty value still adds the key and marks it changed, and its journal record ends
             // in a space.
             EXPECT_TRUE(g_objAttribs[2].contains("A"));
             EXPECT_EQ(g_objAttribsChanged[2], Mark({"A"}));
         }},
        {"set on object -1", none, [] { ObjectSetAttrib(-1, "A", "v", true, true); },
         "ObjectSetAttrib:0:ObjectSetAttrib: -1 A v\n", {}, none},
        {"set on object g_objCount", none, [] { ObjectSetAttrib(3, "A", "v", true, true); },
         "ObjectSetAttrib:0:ObjectSetAttrib: 3 A v\n", {}, none},
        {"set with an empty name", none, [] { ObjectSetAttrib(0, "", "v", true, true); },
         "ObjectSetAttrib:0:ObjectSetAttrib: 0  v\n", {}, none},
        {"bulk set on object -1", none, [] { ObjectSetAttribforLoop(-1, "A", "v", true, true); },
         "ObjectSetAttribforLoop:0:ObjectSetAttribforLoop: -1 A v\n", {}, none},
        {"bulk set on object g_objCount", none, [] { ObjectSetAttribforLoop(3, "A", "v", true, true); },
         "ObjectSetAttribforLoop:0:ObjectSetAttribforLoop: 3 A v\n", {}, none},
        {"bulk set with an empty name", none, [] { ObjectSetAttribforLoop(1, "", "%s", true, true); },
         "ObjectSetAttribforLoop:0:ObjectSetAttribforLoop: 1  %s\n", {}, none},
        {"path set on object -1", none, [] { ObjectSetAttribFull(-1, "A", "\\v", true, true); },
         "ObjectSetAttribFull:0:ObjectSetAttribFull: -1 A \\v\n", {}, none},
        {"path set with an empty name", none, [] { ObjectSetAttribFull(0, "", "v", true, true); },
         "ObjectSetAttribFull:0:ObjectSetAttribFull: 0  v\n", {}, none},
        {"erase on object -1", none, [] { EXPECT_EQ(ObjectEraseAttrib(-1, "A", true), 0); },
         "ObjectEraseAttrib:0:MolEraseAttrib!", {}, none},
        {"erase on object g_objCount", none, [] { EXPECT_EQ(ObjectEraseAttrib(3, "A", true), 0); },
         "ObjectEraseAttrib:0:MolEraseAttrib!", {}, none},
        {"read on object g_objCount", none, [] { EXPECT_EQ(ObjectGetAttrib(3, "A"), ""); },
         "ObjectGetAttrib:0:ObjectGetAttrib!", {}, none},
        {"read on object -1", none, [] { EXPECT_EQ(ObjectGetAttrib(-1, "A"), ""); },
         "ObjectGetAttrib:0:ObjectGetAttrib!", {}, none},
        {"label slot of object -1", none, [] { ObjectSetPropDisplay(0, -1, "A"); },
         "ObjectSetPropDisplay:0:MolSetName!", {}, none},
        {"erasing an undefined property removes only a changed mark", [] { g_objAttribsChanged[2]["Z"] = true; },
         [] { EXPECT_EQ(ObjectEraseAttrib(2, "Z", true), 0); }, "", {"OBJ_DELPROP Z 2"},
         [] {
             // Erasing a property the object never had returns 0 and still journals OBJ_DELPROP;
             // the changed mark set by prepare is dropped and no erased mark is added.
             EXPECT_TRUE(g_objAttribsErased[2].isEmpty());
             EXPECT_TRUE(g_objAttribsChanged[2].isEmpty());
         }},
        {"writing after erasing clears the erased mark", [] { ObjectEraseAttrib(0, "A", false); },
         [] { ObjectSetAttrib(0, "A", "x", true, true); }, "",
         {"OBJ_PROP A 0 x", "undo object property"},
         [] {
             // The prepare erase marked A erased; this write must clear that mark and set a
             // changed mark instead.
             EXPECT_EQ(g_objAttribs[0].value("A"), "x");
             EXPECT_TRUE(g_objAttribsErased[0].isEmpty());
             EXPECT_EQ(g_objAttribsChanged[0], Mark({"A"}));
         }},
        {"erasing after writing clears the changed mark", [] { ObjectSetAttrib(1, "C", "c", false, true); },
         [] { EXPECT_EQ(ObjectEraseAttrib(1, "C", false), 1); }, "", {},
         [] {
             // The write in prepare is not journalled and the erase passes false, so no records
             // appear; erase returns 1 because the key existed.
             EXPECT_FALSE(g_objAttribs[1].contains("C"));
             EXPECT_TRUE(g_objAttribsChanged[1].isEmpty());
             EXPECT_EQ(g_objAttribsErased[1], Mark({"C"}));
         }},
        {"the single edit replaces a value and pushes the old one", none,
         [] { ObjectSetAttrib(0, "B", "new", false, false); }, "", {"undo object property"},
         [] {
             // With both flags false the write journals nothing and sets no changed mark, yet it
             // still pushes an undo command.
             EXPECT_EQ(g_objAttribs[0].value("B"), "new");
             EXPECT_TRUE(g_objAttribsChanged[0].isEmpty());
             // The check may act too: undoing here restores the old value b0.
             UndoGroupUndo();
             EXPECT_EQ(g_objAttribs[0].value("B"), "b0");
         }},
        {"the bulk edit journals and pushes nothing on the undo stack", none,
         [] { ObjectSetAttribforLoop(1, "D", "d", true, false); }, "", {"OBJ_PROP D 1 d"},
         [] {
             // The bulk edit journals the value but pushes no undo command and, with its last flag
             // false, leaves no changed mark.
             EXPECT_EQ(g_objAttribs[1].value("D"), "d");
             EXPECT_TRUE(g_objAttribsChanged[1].isEmpty());
         }},
        {"renaming A to B on an object with both keeps A's value under B", none,
         [] { ObjectRenameAttrib("A", "B"); }, "", {},
         [] {
             // Object 0 had both A and B: B's old value b0 is lost, a0 moves under B, A is marked
             // erased and B changed; the rename itself writes no records.
             EXPECT_EQ(g_objAttribs[0], (QMap<QString, QString>{{"B", "a0"}}));
             EXPECT_EQ(g_objAttribsErased[0], Mark({"A"}));
             EXPECT_EQ(g_objAttribsChanged[0], Mark({"B"}));
             EXPECT_EQ(g_objAttribs[1], (QMap<QString, QString>{{"B", "a1"}}));
             // Object 2 never had A, so the rename leaves no erased mark on it.
             EXPECT_TRUE(g_objAttribsErased[2].isEmpty());
         }},
        {"erasing from every object", none, [] {
             // The window must exist while the erase runs, since the combos are refilled through
             // it; afterwards its combo lists only " None" and B.
             SirelMain window;  // the property combos are refilled through it
             // With journalling on, the erase writes the single record "DELPROP A A" rather than
             // one record per object.
             ObjectEraseAttribAll("A", true);
             EXPECT_EQ(ComboItems(window.comboBoxProp), (QStringList{" None", "B"}));
         }, "",
         {"DELPROP A A"},
         [] {
             EXPECT_FALSE(g_objAttribs[0].contains("A"));
             EXPECT_FALSE(g_objAttribs[1].contains("A"));
             EXPECT_EQ(g_objAttribsErased[0], Mark({"A"}));
             EXPECT_EQ(g_objAttribsErased[1], Mark({"A"}));
             EXPECT_TRUE(g_objAttribsErased[2].isEmpty());
             EXPECT_EQ(g_propList.StateOf("A"), 2);  // deleted in the property list
         }},
        {"copying goes through the single edit", none, [] { ObjectCopyAttrib("E", "A"); }, "",
         {"OBJ_PROP E 0 a0", "OBJ_PROP E 1 a1", "undo object property", "undo object property"},
         [] {
             // Only objects that define A get E, each through its own single edit, hence two
             // journal records and two undo commands; object 2 gets nothing.
             EXPECT_EQ(g_objAttribs[1].value("E"), "a1");
             EXPECT_FALSE(g_objAttribs[2].contains("E"));
         }},
    };

    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFixture();
        // Prepare runs before the snapshots, so its effects count as the baseline and not as
        // changes made by the act.
        if (c.prepare) c.prepare();
        const Attribs attribs = g_objAttribs;
        const Marks changed = g_objAttribsChanged;
        const Marks erased = g_objAttribsErased;
        // Recording starts after prepare, so records and undo commands from prepare are not in
        // Records().
        StartRecording();

        // Stderr is captured around the act alone, so traces from the fixture or prepare cannot
        // satisfy the trace check.
        testing::internal::CaptureStderr();
        c.act();
        const std::string err = testing::internal::GetCapturedStderr();

        if (!c.trace.isEmpty()) {
            EXPECT_THAT(err, HasSubstr(c.trace.toStdString()));
        }
        // The whole list must match: an extra record or undo command fails the case.
        EXPECT_EQ(Records(), c.records);
        if (c.check) {
            c.check();
        } else {
            // With no check, all three maps must equal their snapshots, which is how the bad-input
            // rows prove nothing changed.
            EXPECT_EQ(g_objAttribs, attribs);
            EXPECT_EQ(g_objAttribsChanged, changed);
            EXPECT_EQ(g_objAttribsErased, erased);
        }
    }
}

TEST(ObjectProps, SingleEditRegistersTheProperty)
{
    SirelMain window;  // the property combos are refilled through it
    MakeFixture();
    g_spreadSheetOn = 1;
    // The single edit registers the new property: N appears in the combo after A and B and takes
    // column 2; journalling is off, so only the undo command is recorded.
    ObjectSetAttrib(1, "N", "v", false, true);
    EXPECT_EQ(ComboItems(window.comboBoxProp), (QStringList{" None", "A", "B", "N"}));
    EXPECT_EQ(Records(), QStringList{"undo object property"});
    EXPECT_EQ(PropListColumnOf("N"), 2);
    PropStats stats;
    // Computing the stats caches a type for N; the next single edit resets it to unknown.
    EXPECT_TRUE(g_propList.GetStats("N", stats, false));
    ObjectSetAttrib(0, "N", "w", false, true);
    EXPECT_EQ(g_propList.CachedType("N"), PROP_TYPE_UNKNOWN);  // invalidated by the write

    // The bulk edit leaves registration and typing to its caller.
    EXPECT_TRUE(g_propList.GetStats("N", stats, false));
    // The bulk edits change neither the cached type, still alphanumeric from the stats above, nor
    // the column list: M gets no column (-1).
    ObjectSetAttribforLoop(1, "N", "w", false, true);
    ObjectSetAttribforLoop(1, "M", "m", false, true);
    EXPECT_EQ(g_propList.CachedType("N"), PROP_ALPHANUM);
    EXPECT_EQ(PropListColumnOf("M"), -1);
}

TEST(ObjectProps, PathEditFillsTheSuperGroupColumns)
{
    MakeFixture();
    // The level column names are built from this hash plus a two-digit level number; the hash is
    // used as given.
    const QString h = PropNameHash("G");
    const QString level1 = "SUPERCLUSTER_" + h + "_01";
    const QString level2 = "SUPERCLUSTER_" + h + "_02";
    const QString level3 = "SUPERCLUSTER_" + h + "_03";

    // The path \A\B\C fills level 1 with \A and level 2 with \A\B and puts the last part, C, in G;
    // C takes no level of its own, so there is no level 3.
    ObjectSetAttribFull(0, "G", "\\A\\B\\C", true, false);
    EXPECT_EQ(g_objAttribs[0].value(level1), "\\A");
    EXPECT_EQ(g_objAttribs[0].value(level2), "\\A\\B");
    EXPECT_FALSE(g_objAttribs[0].contains(level3));
    EXPECT_EQ(g_objAttribs[0].value("G"), "C");
    // With the last flag false the changed marks still land on the two level columns but not on G.
    EXPECT_EQ(g_objAttribsChanged[0], Mark({level1, level2}));  // whatever mark says
    EXPECT_TRUE(g_objAttribsErased[0].isEmpty());
    EXPECT_EQ(Records(), QStringList{"OBJ_PROPFULL G 0 \\A\\B\\C"});
    // Level columns sit next to each other, and the list returned by PropListNames(true) leaves
    // them out.
    EXPECT_EQ(PropListColumnOf(level2), PropListColumnOf(level1) + 1);
    EXPECT_FALSE(PropListNames(true).contains(level1));

    StartRecording();
    // A value with no path erases the level columns left by the previous write, marking them
    // erased, and marks only G changed.
    ObjectSetAttribFull(0, "G", "X", true, true);
    EXPECT_FALSE(g_objAttribs[0].contains(level1));
    EXPECT_FALSE(g_objAttribs[0].contains(level2));
    EXPECT_EQ(g_objAttribs[0].value("G"), "X");
    EXPECT_EQ(g_objAttribsErased[0], Mark({level1, level2}));
    EXPECT_EQ(g_objAttribsChanged[0], Mark({"G"}));
    EXPECT_EQ(Records(), QStringList{"OBJ_PROPFULL G 0 X"});

    // Empty parts take no level; a rewritten column is no longer marked erased.
    ObjectSetAttribFull(0, "G", "\\A\\\\B\\C", false, true);
    // The double backslash leaves an empty part, which takes no level, so the levels match those
    // of \A\B\C; rewriting them clears their erased marks.
    EXPECT_EQ(g_objAttribs[0].value(level1), "\\A");
    EXPECT_EQ(g_objAttribs[0].value(level2), "\\A\\B");
    EXPECT_FALSE(g_objAttribs[0].contains(level3));
    EXPECT_EQ(g_objAttribs[0].value("G"), "C");
    EXPECT_TRUE(g_objAttribsErased[0].isEmpty());
}

TEST(ObjectProps, ProtectFlagFollowsTheProperty)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        int flag0;
    };
    // Each write path that can create or remove PROTECT must keep the flag in step; the copy and
    // rename rows act on object 0 because it defines both A and B.
    const Case cases[] = {
        {"single edit, empty value", [] { ObjectSetAttrib(0, "PROTECT", "", true, true); }, 1},
        {"bulk edit", [] { ObjectSetAttribforLoop(0, "PROTECT", "Y", false, true); }, 1},
        {"path edit", [] { ObjectSetAttribFull(0, "PROTECT", "\\a\\Y", false, true); }, 1},
        {"copy", [] { ObjectCopyAttrib("PROTECT", "A"); }, 1},
        {"rename onto it", [] { ObjectRenameAttrib("B", "PROTECT"); }, 1},
        {"erase",
         [] {
             ObjectSetAttrib(0, "PROTECT", "Y", false, false);
             ObjectEraseAttrib(0, "PROTECT", false);
         },
         0},
        {"erase from every object",
         [] {
             ObjectSetAttrib(0, "PROTECT", "Y", false, false);
             ObjectEraseAttribAll("PROTECT", false);
         },
         0},
        {"rename it away",
         [] {
             ObjectSetAttrib(0, "PROTECT", "Y", false, false);
             ObjectRenameAttrib("PROTECT", "P2");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFixture();
        c.act();
        EXPECT_EQ(g_objProtected[0], c.flag0);
        // The flag follows whether the key exists, not its value: an empty PROTECT value still
        // sets it.
        EXPECT_EQ(g_objProtected[0], g_objAttribs[0].contains("PROTECT") ? 1 : 0);
        // Object 2 is never touched by any row, so its flag stays 0.
        EXPECT_EQ(g_objProtected[2], 0);
    }
}

TEST(ObjectProps, ToggleProtectTwiceLeavesTheObjectUnprotected)
{
    MakeFixture();
    ObjectToggleProtect(1);
    EXPECT_EQ(g_objProtected[1], 1);
    EXPECT_EQ(g_objAttribs[1].value("PROTECT"), "Y");
    ObjectToggleProtect(1);
    // Each toggle journals "PROTECT 1 1" before the property change, and the two toggles together
    // push one undo command.
    EXPECT_EQ(Records(), (QStringList{"PROTECT 1 1", "OBJ_PROP PROTECT 1 Y", "PROTECT 1 1",
                                      "OBJ_DELPROP PROTECT 1", "undo object property"}));
    EXPECT_EQ(g_objProtected[1], 0);
    EXPECT_FALSE(g_objAttribs[1].contains("PROTECT"));
    // The second toggle removes the key through the erase path, so PROTECT is left marked erased.
    EXPECT_TRUE(g_objAttribsErased[1].value("PROTECT"));
    // No such object: nothing journalled, nothing to undo.
    const QStringList records = Records();
    // Records is not reset, so comparing with the earlier list shows that the out-of-range toggle
    // added nothing.
    ObjectToggleProtect(3);
    EXPECT_EQ(Records(), records);
}

TEST(ObjectProps, LabelsShowTheColouringSlotProperty)
{
    MakeFixture();
    // Colouring slot 2 shows p, so writing p fills only label row 2 of object 1; rows 0, 1 and 3
    // stay empty.
    g_colorOpts.property[2] = "p";
    ObjectSetAttrib(1, "p", "v", false, true);
    EXPECT_EQ(g_objLabel[2][1], "v");
    for (int k : {0, 1, 3}) EXPECT_TRUE(g_objLabel[k][1].isEmpty());
    // Returns true for p, the property some slot shows, and false for q, which no slot shows.
    EXPECT_TRUE(ObjectUpdateLabels("p", 1));
    EXPECT_FALSE(ObjectUpdateLabels("q", 1));
    ObjectEraseAttrib(1, "p", false);
    EXPECT_TRUE(g_objLabel[2][1].isEmpty());
    // Arguments are slot, object, property: this writes object 0's A value into label row 0.
    ObjectSetPropDisplay(0, 0, "A");
    EXPECT_EQ(g_objLabel[0][0], "a0");
}

TEST(ObjectProps, ViewTimeToProp)
{
    ObjectTableFree();  // as a fresh process has it
    StartRecording();
    // With no table the call returns this value, as the table-free check requires.
    EXPECT_DOUBLE_EQ(ObjectViewTimeToProp(), -50000.45);

    g_objAttribs.assign(2, {});
    ObjectTableAlloc(2);
    g_objCount = 2;
    g_objViewTime = {1500.7f, 20.2f};
    journaltest::OpenJournal();
    StartRecording();
    EXPECT_DOUBLE_EQ(ObjectViewTimeToProp(), 74.0);
    // Stored times are truncated: 1500.7 gives "1500" and 20.2 gives "20".
    EXPECT_EQ(g_objAttribs[0].value(" FocusTime"), "1500");
    EXPECT_EQ(g_objAttribs[1].value(" FocusTime"), "20");
    EXPECT_EQ(g_objAttribsChanged[0], Mark({" FocusTime"}));
    // The values are marked changed but nothing is journalled or pushed for undo.
    EXPECT_TRUE(Records().isEmpty());

    // Absurd stored times saturate.
    g_objViewTime = {1e30f, NAN};
    ObjectViewTimeToProp();
    // 1e30 saturates to INT_MAX and NaN is written as "0".
    EXPECT_EQ(g_objAttribs[0].value(" FocusTime"), QString::number(INT_MAX));
    EXPECT_EQ(g_objAttribs[1].value(" FocusTime"), "0");
}

TEST(ObjectProps, ClearSearchPropsErasesBothEverywhere)
{
    MakeFixture();
    // The keys are set directly, with no list rebuild; the erase still removes both from every
    // object.
    g_objAttribs[0][" SearchProp"] = "A";
    g_objAttribs[2][" SearchVal"] = "w";
    ObjectClearSearchProps();
    for (const auto& map : g_objAttribs) {
        EXPECT_FALSE(map.contains(" SearchProp"));
        EXPECT_FALSE(map.contains(" SearchVal"));
    }
    // Each name is journalled twice in one DELPROP record, and its leading space doubles the gap.
    EXPECT_EQ(Records(), (QStringList{"DELPROP  SearchProp  SearchProp", "DELPROP  SearchVal  SearchVal"}));
}

TEST(ObjectProps, NumericValuesSkipDeletedAndFilteredObjects)
{
    g_objAttribs.assign(6, {});
    ObjectTableAlloc(6);
    g_objCount = 6;
    const char* values[] = {"1", "2", "3", nullptr, "5", "x"};
    for (int i = 0; i < 6; ++i)
        if (values[i]) g_objAttribs[size_t(i)]["N"] = values[i];
    g_objDeleted[1] = 1;
    g_objFiltered[2] = 1;
    PropListRebuild();

    // Deleted object 1 is always skipped; the second argument admits filtered object 2 (value 3);
    // the third writes 0 for undefined object 3 and non-numeric "x" instead of skipping them, e.g.
    // {1, 0, 5, 0}.
    EXPECT_EQ(PropNumericValues("N", false, false), (QVector<float>{1, 5}));
    EXPECT_EQ(PropNumericValues("N", false, true), (QVector<float>{1, 0, 5, 0}));
    EXPECT_EQ(PropNumericValues("N", true, false), (QVector<float>{1, 3, 5}));
    EXPECT_EQ(PropNumericValues("N", true, true), (QVector<float>{1, 3, 0, 5, 0}));
    // An unknown property gives an empty list.
    EXPECT_TRUE(PropNumericValues("nothere", true, true).isEmpty());

    // Text values give their axis positions.
    g_objAttribs[0]["N"] = "a";
    g_objAttribs[4]["N"] = "b";
    // The cached numeric type must be dropped first; the values are then read as text, and each
    // becomes its sorted position: a, b, x give 0, 1, 2.
    PropListInvalidateType("N");
    EXPECT_EQ(PropNumericValues("N", false, false), (QVector<float>{0, 1, 2}));  // a, b, x
}
