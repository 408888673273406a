// One group of objects.  A regular group lays its members out on a grid of
// slots; a super group holds sub-groups plus one owned inner regular group for
// the objects placed directly in it.  A group's position is the top-right
// corner of its slot grid: slots extend towards negative x (columns) and
// negative y (rows), and every box and slot rectangle is relative to it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

struct ScaffEntry;
class ClusterClass;

// A flag the scene's frame reads and clears (see the fields using it).
// Raising it files the group with the registry (an inner group's owner
// too), so the frame visits the flagged groups instead of every group.
class GroupFrameFlag {
public:
    GroupFrameFlag(ClusterClass* owner, bool value) : m_owner(owner), m_value(value) {}
    GroupFrameFlag(const GroupFrameFlag&) = delete;
    GroupFrameFlag& operator=(const GroupFrameFlag& other) { return *this = bool(other); }
    GroupFrameFlag& operator=(bool value);
    operator bool() const { return m_value; }

private:
    ClusterClass* m_owner;
    bool m_value;
};

// One cell rectangle, relative to the group's position.
struct Slot {
    float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
};

class ClusterClass {
    // First, beside isSuper: lookups by name read these of every group.
    // How the full name follows from the parent's while it is not built.
    enum class NameMode : unsigned char { Top, Shared, Child };
    mutable QString m_fullName;        // valid unless m_nameStale
    mutable QString m_parentFullName;  // valid unless m_nameStale; a top-level group's path
    mutable bool m_nameStale = false;
    NameMode m_nameMode = NameMode::Top;

public:
    ClusterClass(int id, bool super);
    // A snapshot for the home groups and the views' group copies: it stands
    // where the source's animation ends, owns a deep copy of the inner group
    // and no scaffold entry.  Parents and sub-groups still name the source's
    // until ClusterRelinkCopies relinks the copied vector.
    ClusterClass(const ClusterClass& other);
    ClusterClass& operator=(const ClusterClass&) = delete;
    ~ClusterClass();

    bool isSuper;
    ClusterClass* innerGroup = nullptr;  // owned; super groups only
    QString shortName;
    QString title;
    int id;                         // index in g_clusters; -1 for an inner group
    int done = 0;
    Box3f labelBox;                 // title at labelSize, centred on the slot area
    Box3f titleBox;                 // title at the full title size
    float colour[4] = {1, 1, 1, 1};        // shown colour; green while done
    float savedColour[4] = {1, 1, 1, 1};   // own colour, kept while shown as done
    Box3f slotArea;
    Box3f contentBox;               // slot area with margins; a super group's equals its slot area
    Box3f handleBox;
    Vec3f dragStartPos{-123456, -132456, -123456};  // the default triple means none
    Vec3f position;
    float depthOffset = 0;          // level x 0.1
    int memberCount = 0;            // objects, or sub-groups of a super group; -1 emptied or deleted
    int lastSlot = 0;
    int columns = 1;
    std::vector<Slot> slotRects;  // the cell rectangles ("slots" is a Qt keyword)
    std::vector<int> slotObject;    // object per slot, -1 free
    std::map<int, int> objectSlot;  // object -> slot
    int parentId = -1;
    ClusterClass* parent = nullptr; // not owned
    std::vector<int> subIds;
    std::vector<ClusterClass*> subGroups;  // not owned, same order as subIds
    int level = 0;
    bool dragging = false;
    Vec3f grabOffset;
    bool hidden = false;
    GroupFrameFlag animating{this, false};  // filed while it lasts, so the frame steps it
    bool animFirstStep = false;
    int animStep = 0;
    bool animJournal = false;
    // Undo recording was on when the journalled animation began: its undo
    // step was pushed then, and the record its end writes belongs to it.
    bool animRecorded = false;
    Vec3f animFrom, animTo;
    uint32_t animStartTick = 0;     // low 32 bits of g_tickNow
    float labelSize = 1.0f;
    int filteredCount = 0;
    int selectedCount = 0;
    int flaggedIndex = -1;          // place in the registry's list of flagged groups, -1 none
    GroupFrameFlag moved{this, false};
    GroupFrameFlag contentChanged{this, true};
    bool compacting = false;
    GroupFrameFlag titleDirty{this, true};
    GroupFrameFlag countsDirty{this, true};
    float plotX = 0, plotY = 0;     // written by the group plot layout
    float cellWidth, cellHeight;
    QString groupingProperty;
    bool inView = true;
    bool fixed = false;
    ScaffEntry* scaffoldEntry = nullptr;  // owned
    GroupFrameFlag changed{this, false};
    std::vector<bool> slotVisible;  // one bit per slot, kept by the scene's drawing
    int treeRow = -1;               // written only by the group tree

    // Grid.
    void LayoutGrid();
    void SetGrid(int newLastSlot, int newColumns);
    int AppendSlot();
    int GrowGrid();
    int Relayout(const Vec3f& pos);
    void ComputeBoxes();
    // Drops a free slot that is neither the last nor the only one: 0, or -1 when refused.
    int RemoveSlot(int slot);

    // Membership.
    int AddObject(int object, bool setLevel, bool underMouse, int requestedSlot);
    int AddObjects(const std::vector<int>& objects);
    int AddObjectAt(int object, int slot);
    int InsertObjectBefore(int object, int beforeObject, bool setLevel);
    int RemoveObject(int object);

    // Sub-groups.
    int AddSubCluster(ClusterClass* sub, bool setObjectLevels, bool journal);
    int RemoveSubCluster(ClusterClass* sub, bool journal);
    bool IsDescendantOf(const ClusterClass* other) const;

    // Queries; a super group answers from its inner group.
    int SlotOfObject(int object) const;
    int ObjectInSlot(int slot) const;
    const Slot* SlotRect(int object) const;  // null when none
    Box3f ObjectBox(int object) const;
    int SlotUnderMouse() const;
    Vec3f ContentPosition() const;
    Vec3f Position() const;
    bool HitSlotArea(float x, float y) const;
    bool HitHandle(float x, float y) const;
    bool HitLabel(float x, float y) const;
    void CountMembers();
    QVector<int> CollectObjects() const;
    int MeanViewTime() const;
    void SetObjectsHidden(bool hide);
    void DeselectMembers();

    // Flags up the tree.
    void MarkChangedUp();
    // Any flag the frame reads raised (an inner group's moved counts), or
    // an animation under way.
    bool FrameFlagged() const;
    // The group, its inner group and every sub-group below.
    void MarkMoved(bool isMoved);
    // The group and its inner group only: for walks that reach every
    // sub-group themselves.
    void MarkMovedHere();
    void SetInView(bool visible);

    // Names and titles.
    // The parent's full name, separator, short name.  Built from the parent
    // chain when read and kept until a rename or a move walks the group
    // again, so that nesting a deep tree costs its size and not its size
    // times the length of its names.
    const QString& FullName() const;
    const QString& ParentFullName() const;  // empty at top level
    // FullName() == name, without building names.
    bool FullNameIs(QStringView name) const { return m_nameStale ? UnbuiltNameIs(name) : m_fullName == name; }
    // The interned ids of the two texts (ClusterNames.h): equal ids, equal texts.
    int NameNode() const;
    int ParentNameNode() const;
    // Names taken as stored (a saved grouping read back).
    void SetStoredNames(const QString& parentFullName, const QString& fullName);
    void SetName(const QString& name, bool journal);
    void SetFullName(const QString& path, bool journal);
    // The short name taken whole (a data value may hold the separator) under
    // the parent path; SetFullName splits its path into these two.
    void SetNameUnder(const QString& parentPath, const QString& name, bool journal);
    // A rename given as a full name (undo, journal): the group keeps its
    // parent and what follows the parent's full name is its whole short name.
    void RenameTo(const QString& fullName, bool journal);
    static void SetLevel(ClusterClass* group, int level, bool objects);
    // Gives back the short name a nesting or release changed: the full name
    // follows the nesting rules and the members' grouping property the name.
    void RestoreShortName(const QString& name, const QString& oldFullName);
    void BuildTitle();

    // Placement: the one way a group moves.  Place refuses fixed groups;
    // PlaceFixed moves them too and always records its undo step.
    void Place(const Vec3f& pos, bool journal, bool markParent);
    void PlaceFixed(const Vec3f& pos, bool journal, bool markParent);
    // Moves the group tree by delta.
    void ShiftBy(const Vec3f& delta, bool journal);
    // Puts a super group's inner group half a cell inside its corner, at the
    // inner level's depth.
    void PlaceInnerGroup();

    // Animated moves on g_tickNow; the scene steps every animating group each frame.
    void AnimateStart(const Vec3f& from, const Vec3f& to, bool journal);
    void AnimateStep();
    // Finishes a running animation at once at its end point.
    void AnimateStop();
    // Drops the running animations of the group tree where they stand, with no
    // final placement (an undone move must not be carried on by later frames).
    void AnimateCancel();

    // Mouse drag.
    int DragStart();
    void DragMove(bool inPlane, bool markParent);
    void DragEnd(bool resetDepth, bool journal);
    void DragCancel();

    // Compaction.  Compact removes a regular group's free slots (journalled
    // and undoable) or packs a super group's sub-groups (CompactS); hidden
    // groups are left alone.
    void Compact(bool recursive, bool journal);
    void CompactS(bool recursive);
    // Packs around the fixed sub-groups; false (nothing done) when none is fixed.
    bool CompactSFixed();
    // Packs the sub-groups whose bit is clear into rect (world units) and sets their bits.
    void PackIntoHole(const Box3f& rect, std::vector<bool>& placed);
    // Packs the sub-groups whose bit is clear beside the block of the placed ones.
    void compactRest(const Box3f& block, const std::vector<bool>& placed);

    // State.  SetDone and SetHidden spread through sub-groups and inner
    // groups; each call is one undo step.
    void SetDone(bool isDone, bool journal);
    void ToggleDone(bool journal);
    // The group's own colour: shown unless the group is done, and what "not
    // done" gives back; the inner group takes it too.
    void SetColour(const float rgba[4]);
    // spread false: the group's own flag, its inner group and its objects
    // only, no step of its own (the undo and redo of its step: the flags the
    // edit changed around it have steps of their own).
    void SetHidden(bool hide, bool journal, bool spread = true);
    // Inverts the selection of every member of the group tree.
    void InvertSelection();
    // Recomputes the boxes; a hidden group shrinks to its title.
    void RefreshBounds();
    // Stacks a hidden super group's title at (x, y) and its sub-groups'
    // titles below it, one cell further left per level; the y reached.
    float StackCollapsedTitles(float x, float y);
    // Refills the slots from a stored slot order (the object of each slot,
    // -1 for a free one); a super group passes it to its inner group.
    void ReplayMoves(const std::vector<int>& order);

private:
    ClusterClass* Innermost();
    const ClusterClass* Innermost() const;
    static void SetLevelFrom(ClusterClass* group, int level, bool objects, const QString* parentOldName);
    void PlaceSlotRow(int slot, int cols);
    void SetFirstObject(int object) const;
    void RebuildFullName();
    int ParentNodeWith(const QString& name) const;
    void NamesFollow(NameMode mode);
    void MaterializeName() const;
    bool UnbuiltNameIs(QStringView name) const;
    void DropNodes() const;
    void NodesOfThisGeneration() const;
    mutable int m_nameNode = -1;
    mutable int m_parentNameNode = -1;
    mutable unsigned m_nodeGeneration = 0;
    void WriteMembersName();
    void PlaceImpl(const Vec3f& pos, bool journal, bool markParent, bool evenFixed, bool evenIfEqual);
    void StartDragging();
    void StopFollowing();
    // undoStep: an undo step holds the move (recording was on when it was made).
    void LogMove(bool undoStep) const;
};

// The registry's list of flagged groups (ClusterRegistry.cpp): a group is
// filed when a frame flag is raised and forgotten when it is destroyed.
void ClusterFlagRaised(ClusterClass* group);
void ClusterFlagsForget(ClusterClass* group);

inline GroupFrameFlag& GroupFrameFlag::operator=(bool value)
{
    m_value = value;
    // An inner group's owner is filed too, whether or not the inner group is.
    if (value && (m_owner->flaggedIndex < 0 || m_owner->id < 0)) ClusterFlagRaised(m_owner);
    return *this;
}

// Widens box to contain other.
void BoxUnion(Box3f& box, const Box3f& other);
