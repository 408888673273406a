// Full names stay unique through nesting, release and renaming: a group that
// lands beside one of its kind with its short name takes the suffix, its
// members' grouping property follows, and undo gives the old name back.
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include "Object/ObjectSelection.h"
#include "platform/Platform.h"
#include "src/Object/ObjectGroupFixture.h"

using namespace clustertest;
using namespace objtest;

using ClusterUniqueNames = objtest::Test;

namespace {

// Every live group's full name, kind and members' grouping property.
QStringList Names()
{
    QStringList out;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (g->memberCount < 0) continue;
        QStringList values;
        for (int obj : g->CollectObjects()) values << g_objAttribs[size_t(obj)].value(g_groupByProperty);
        out << QString("%1 %2 %3 {%4}").arg(id).arg(g->isSuper ? "S" : "R", g->FullName(), values.join(','));
    }
    return out;
}

// Two live groups of one kind with one full name, or "".
QString Clash()
{
    QMap<QString, int> seen;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (g->memberCount < 0) continue;
        const QString key = (g->isSuper ? "S " : "R ") + g->FullName();
        if (seen.contains(key)) return QString("%1 and %2: %3").arg(seen[key]).arg(id).arg(key);
        seen[key] = id;
    }
    return QString();
}

// A group named inside its parent (named at the top level it could clash there).
ClusterClass* Sub(ClusterClass* parent, const QString& name, const std::vector<int>& members, bool super = false)
{
    ClusterClass* g = Group(QString("tmp%1").arg(g_clusterCount), members, super);
    parent->AddSubCluster(g, true, false);
    g->SetName(name, false);
    return g;
}

}  // namespace

TEST_F(ClusterUniqueNames, NestingReleaseAndRenamingKeepFullNamesUnique)
{
    struct Case {
        const char* what;
        const char* grouping;
        std::function<ClusterClass*()> act;  // builds the groups, acts; the group renamed
        QString fullName;                    // its full name afterwards ("" : any but "\A")
        QString value;                       // its members' grouping property ("" : none)
    } cases[] = {
        {"a release by a drop on empty space", "Other",
         [] {
             Group("A", {0});
             ClusterClass* a = Sub(Group("S", {}, true), "A", {1, 2});
             Mark();
             ClusterMerge(a->id, -1);
             return a;
         },
         "\\A_1", "A_1"},
        {"the deletion of its super group", "Other",
         [] {
             Group("A", {0});
             ClusterClass* s = Group("S", {}, true);
             ClusterClass* a = Sub(s, "A", {1});
             Mark();
             ClusterDelete(s->id);
             return a;
         },
         "\\A_1", "A_1"},
        {"a nesting beside a sub-group of its name", "Other",
         [] {
             ClusterClass* s = Group("A", {}, true);
             ClusterClass* inside = Group("A", {0});
             s->AddSubCluster(inside, true, false);
             ClusterClass* a = Group("A", {1});
             Mark();
             ClusterMerge(a->id, s->id);
             return a;
         },
         "\\A\\A_1", "A_1"},
        {"a super group nested into its namesake in the default grouping", "Cluster",
         [] {
             ClusterClass* s = Group("A", {}, true);
             ClusterClass* qa = Sub(Group("Q", {}, true), "A", {}, true);
             qa->AddObject(3, true, false, -1);
             g_objGroup[3] = qa->id;
             Mark();
             ClusterMerge(qa->id, s->id);
             return qa;
         },
         "", ""},
        {"a super sub-group renamed after its parent in the default grouping", "Cluster",
         [] {
             ClusterClass* b = Sub(Group("A", {}, true), "B", {}, true);
             Mark();
             b->SetName("A", true);
             return b;
         },
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(6, c.grouping);
        ClusterClass* g = c.act();
        const QStringList after = Names();
        if (c.fullName.isEmpty())
            EXPECT_NE(g->FullName(), "\\A");
        else
            EXPECT_EQ(g->FullName(), c.fullName);
        if (!c.value.isEmpty())
            for (int obj : g->CollectObjects()) EXPECT_EQ(g_objAttribs[size_t(obj)].value(c.grouping), c.value);
        EXPECT_EQ(Clash(), "");
        // Undo gives every name back, redo the new ones.
        const QUndoStack* stack = g_undoGroup->activeStack();
        ASSERT_EQ(stack->count(), 1);
        UndoGroupUndo();
        const QStringList before = Names();
        EXPECT_FALSE(before.join('\n').contains("_1")) << before.join('\n').toStdString();
        UndoGroupRedo();
        EXPECT_EQ(Names(), after);
        UndoGroupUndo();
        EXPECT_EQ(Names(), before);
    }
}

namespace {

// Random nesting, release, merging, deletion, renaming, undo and redo over
// `regulars` regular groups (group k holds objects stride * k up to
// stride * k + size - 1) and `supers` super groups named from the pool: no
// two groups of a kind share a full name at any step, and undoing everything
// gives every name back.
void RandomEdits(int objects, int regulars, int stride, int size, int supers, const QStringList& pool,
                 uint32_t seeds, int steps)
{
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        Start(objects, seed % 2 ? "Cluster" : "Other");
        ProjectSrand(seed);
        for (int k = 0; k < regulars; ++k) {
            std::vector<int> members;
            for (int m = 0; m < size; ++m) members.push_back(stride * k + m);
            Group(pool[k % pool.size()], members);
        }
        for (int k = 0; k < supers; ++k) Group(pool[k % pool.size()], {}, true);
        Mark();
        const QStringList initial = Names();
        auto pick = [](int kind) -> int {  // kind -1 any, 0 regular, 1 super
            std::vector<int> ids;
            for (int id = 0; id < g_clusterCount; ++id)
                if (G(id)->memberCount >= 0 && (kind < 0 || G(id)->isSuper == (kind == 1))) ids.push_back(id);
            return ids.empty() ? -1 : ids[size_t(ProjectRand()) % ids.size()];
        };
        for (int step = 0; step < steps; ++step) {
            const int op = ProjectRand() % 7;
            const int i = pick(-1);
            switch (op) {
                case 0:  // nesting
                    if (i >= 0) ClusterMerge(i, pick(1));
                    break;
                case 1:  // release
                    if (i >= 0) ClusterMerge(i, -1);
                    break;
                case 2: {  // merging two regular groups
                    const int a = pick(0);
                    const int b = pick(0);
                    if (a >= 0 && b >= 0) ClusterMerge(a, b);
                    break;
                }
                case 3:
                    if (const int s = pick(1); s >= 0) ClusterDelete(s);
                    break;
                case 4:
                    if (i >= 0) G(i)->SetName(pool[ProjectRand() % pool.size()], true);
                    break;
                case 5:
                    UndoGroupUndo();
                    break;
                case 6:
                    UndoGroupRedo();
                    break;
            }
            ASSERT_EQ(Clash(), "") << "step " << step << " op " << op;
        }
        while (g_undoGroup->activeStack()->canUndo()) {
            UndoGroupUndo();
            ASSERT_EQ(Clash(), "");
        }
        EXPECT_EQ(Names().join('\n').toStdString(), initial.join('\n').toStdString());
    }
}

}  // namespace

// Random sequences of nesting, release, merging, deletion, renaming, undo
// and redo, in the default grouping and another: never two live groups of
// one kind with one full name.
TEST_F(ClusterUniqueNames, RandomEditsKeepFullNamesUnique)
{
    RandomEdits(24, 6, 4, 3, 4, {"A", "B", "Q"}, 40, 60);
}

// In the default grouping a regular group that bears its super group's
// short name may share the super group's full name or not, as its history
// made it: shared when named so inside it, apart when the super group was
// renamed after it.  Whichever way it leaves the super group (a drop on
// empty space, a merge into another group, the super group's deletion) or
// loses its name (its own rename or its super group's), undo puts it back
// under the full name it had there.
TEST_F(ClusterUniqueNames, UndoGivesBackTheNameAGroupHadInsideItsSuperGroup)
{
    // The group, its super group and another regular group.
    using Edit = std::function<void(ClusterClass*, ClusterClass*, ClusterClass*)>;
    const std::pair<const char*, Edit> edits[] = {
        {"a drop on empty space", [](auto* g, auto*, auto*) { ClusterMerge(g->id, -1); }},
        {"a merge into another group", [](auto* g, auto*, auto* r) { ClusterMerge(g->id, r->id); }},
        {"the deletion of its super group", [](auto*, auto* s, auto*) { ClusterDelete(s->id); }},
        {"its rename", [](auto* g, auto*, auto*) { g->SetName("C", true); }},
        {"its super group's rename", [](auto*, auto* s, auto*) { s->SetName("C", true); }},
    };
    for (const bool shared : {false, true}) {
        for (const auto& edit : edits) {
            SCOPED_TRACE(std::string(shared ? "shared, " : "apart, ") + edit.first);
            Start(6, "Cluster");
            ClusterClass* s;
            ClusterClass* g;
            if (shared) {  // inside a nested super group: "\T\A"
                s = Sub(Group("T", {}, true), "A", {}, true);
                g = Sub(s, "A", {0, 1});
            } else {  // "\A\B", then the super group renamed: "\B\B"
                s = Group("A", {}, true);
                g = Sub(s, "B", {0, 1});
                s->SetName("B", false);
            }
            ClusterClass* r = Group("R", {5});
            const std::string inside = shared ? "\\T\\A" : "\\B\\B";
            ASSERT_EQ(g->FullName().toStdString(), inside);
            Mark();
            // The names, and the super-group columns of the members.
            auto state = [] {
                QStringList out = Names();
                for (int obj = 0; obj < g_objCount; ++obj)
                    for (auto it = g_objAttribs[size_t(obj)].cbegin(); it != g_objAttribs[size_t(obj)].cend(); ++it)
                        if (it.key().startsWith("SUPERCLUSTER_")) out << QString("%1 %2").arg(obj).arg(it.value());
                return out.join('\n').toStdString();
            };
            const std::string before = state();
            edit.second(g, s, r);
            const std::string after = state();
            ASSERT_EQ(g_undoGroup->activeStack()->count(), 1);
            UndoGroupUndo();
            EXPECT_EQ(g->FullName().toStdString(), inside);
            EXPECT_EQ(g->parent, s);
            EXPECT_EQ(state(), before);
            UndoGroupRedo();
            EXPECT_EQ(state(), after);
            UndoGroupUndo();
            EXPECT_EQ(state(), before);
            EXPECT_EQ(Clash(), "");
        }
    }
}

// Many groups of a kind bearing one short name (the name index files them
// by parent name too): the same edits keep names unique.
TEST_F(ClusterUniqueNames, RandomEditsAmongManyNamesakesKeepFullNamesUnique)
{
    RandomEdits(30, 30, 1, 1, 24, {"A", "B"}, 12, 120);

    // Namesakes from other parents nested one after another into one super
    // group, and that super group into another beside a namesake of its own
    // (released first at the top level beside it, the namesake took the suffix).
    Start(20, "Other");
    std::vector<ClusterClass*> as;
    std::vector<ClusterClass*> ss;
    for (int k = 0; k < 12; ++k) as.push_back(Sub(Group(QString("P%1").arg(k), {}, true), "A", {k}));
    for (int k = 0; k < 10; ++k) ss.push_back(Sub(Group(QString("Q%1").arg(k), {}, true), "S", {}, true));
    ClusterClass* s = Group("S", {}, true);
    ClusterClass* t = Group("T", {}, true);
    ClusterMerge(as[3]->id, s->id);
    ClusterMerge(as[7]->id, s->id);
    ClusterMerge(ss[4]->id, t->id);
    ClusterMerge(s->id, t->id);
    EXPECT_EQ(as[3]->FullName().toStdString(), "\\T\\S\\A");
    EXPECT_EQ(as[7]->FullName().toStdString(), "\\T\\S\\A_1");
    EXPECT_EQ(ss[4]->FullName().toStdString(), "\\T\\S_1");
    EXPECT_EQ(Clash(), "");
}

// A nesting as deep as a long journal builds (each new super group takes the
// tree made before it), with a regular group named after its super group at
// every level: the names read after each step, after a rename of the
// outermost group and after its undo are the ones the parent chain spells
// (the regular group shares its parent's in the default grouping until its
// parent is renamed, and then keeps its own short name; the rename's undo
// gives it back the name it shared), lookups by
// full name find every group, and a super group put beside one of its name
// deep down takes the suffix.
TEST_F(ClusterUniqueNames, DeepNestingNamesFollowTheParentChain)
{
    for (const char* grouping : {"Other", "Cluster"}) {
        SCOPED_TRACE(grouping);
        Start(4, grouping);
        const bool shared = g_groupByProperty == g_defaultGroupProperty;
        const int depth = 150;  // enough to outgrow the interned names and start them afresh
        std::vector<ClusterClass*> supers;
        std::vector<ClusterClass*> regulars;
        for (int k = 0; k < depth; ++k) {
            ClusterClass* s = Group(QString("L%1").arg(k), {}, true);
            if (k > 0) s->AddSubCluster(supers.back(), true, false);
            regulars.push_back(Sub(s, s->shortName, {}));
            supers.push_back(s);
            // The innermost name, read at every step, follows every nesting.
            QString path;
            for (int j = k; j >= 0; --j) path += QString("\\L%1").arg(j);
            ASSERT_EQ(supers.front()->FullName(), path);
        }
        Mark();
        // Level j's super group is "\Top\L<depth-2>...\L<j>" with top the outermost's name.
        auto check = [&](const QString& top, bool topShared) {
            QString path;
            for (int j = depth - 1; j >= 0; --j) {
                const ClusterClass* s = supers[size_t(j)];
                const ClusterClass* r = regulars[size_t(j)];
                const QString parent = path;
                path += "\\" + (j == depth - 1 ? top : QString("L%1").arg(j));
                ASSERT_EQ(s->FullName(), path) << j;
                ASSERT_EQ(s->ParentFullName(), parent) << j;
                const bool sharing = shared && (j < depth - 1 || topShared);
                ASSERT_EQ(r->FullName(), sharing ? path : path + "\\" + r->shortName) << j;
                ASSERT_EQ(r->shortName, QString("L%1").arg(j));
                ASSERT_EQ(ClusterFindByName(path, 1), s->id) << j;
                ASSERT_EQ(ClusterFindByName(r->FullName(), 0), r->id) << j;
            }
        };
        check(QString("L%1").arg(depth - 1), true);
        supers.back()->SetName("Top", true);
        check("Top", false);
        UndoGroupUndo();
        check(QString("L%1").arg(depth - 1), true);

        ClusterClass* other = Group("L40", {}, true);
        supers[41]->AddSubCluster(other, true, false);
        EXPECT_EQ(other->FullName(), supers[41]->FullName() + "\\L40_1");
        EXPECT_EQ(supers[40]->FullName(), supers[41]->FullName() + "\\L40");
        EXPECT_EQ(Clash(), "");
    }
}
