// Layout files: one per grouping property in the data directory, keeping each
// group's position, colour, states, grid and slot order.  A record whose
// position, colour or grid lies beyond what a scene holds (SceneLimits.h),
// or is not finite, is refused alone; damage to the form of the text ends
// the reading, keeping the records before it.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

class ClusterClass;
class LogNumbering;

// Writes the layout file of g_groupByProperty; nothing while the journal is
// suspended or when there are no groups.
void ClusterSaveLayout();
// The layout of the groups shown as ClusterSaveLayout writes it, kept in
// memory (empty without groups).
QByteArray ClusterLayoutText();
// Reads the layout file of g_groupByProperty and applies it to the groups
// whose keys match; false when the journal is suspended, for " FocusTime",
// or when the file is missing or unreadable.  What it applied goes to the
// journal as a "LAYOUT" record.
bool ClusterLoadLayout();
// The bytes of the property's layout file (at most a sane limit); *read
// false when it cannot be opened.
QByteArray ClusterReadLayout(const QString& property, bool* read);
// The journal replay hands the layout a replayed regrouping loaded (and a
// tool's undo step the layout of the grouping it regroups by) to the next
// ClusterLoadLayout, which applies it instead of reading the file
// (also while the journal is suspended) and forgets it; null forgets it.
void ClusterLayoutForReplay(const QByteArray* text);
// Applies a layout text (a layout file's bytes) as ClusterLoadLayout does,
// without reading or journalling anything: the replay of a "LAYOUT" record.
void ClusterApplyLayout(const QByteArray& text);
// A layout text as one journal word (compressed, Base64url without padding;
// empty for an empty text), and back: *ok false, and an empty text, when the
// word is damaged or stands for more than a layout may hold.
QString ClusterLayoutPack(const QByteArray& text);
QByteArray ClusterLayoutUnpack(const QString& word, bool* ok = nullptr);
// Deletes every "*.layout" file of the data directory.
void ClusterEraseLayouts();
// Every "*.layout" file of the data directory (or of dir): its path and its
// bytes (at most the sane limit).
std::vector<std::pair<QString, QByteArray>> ClusterLayoutFiles();
std::vector<std::pair<QString, QByteArray>> ClusterLayoutFiles(const QString& dir);
// Writes the files back, their object numbers turned from the numbering
// before into the present one (LogObjectNumbering): an object the saved file
// no longer holds leaves its slot free.  A file that does not read as a
// layout is written back as it was.
void ClusterLayoutFilesRestore(const std::vector<std::pair<QString, QByteArray>>& files, const LogNumbering& before);

// g_dataDir + "0_" + the property's name hash + ".layout"; empty without a
// data directory.
QString ClusterLayoutPath(const QString& property);
// The key a group's record is stored under: its full name ("Halbrin" before
// it for a super group), line feeds as blanks, percent-encoded except for
// the unreserved characters and ' & / and the blank.
QString ClusterLayoutKey(const ClusterClass* group);
