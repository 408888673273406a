// The groups of one grouping as one journal word ("GROUPS" records), and
// back.
//
// A save starts a new journal on the file it wrote.  The file gives the
// objects and their values, but not the groups as the session has them:
// groups made by hand or emptied, holes among the cells, places, colours,
// hidden, done and fixed flags, nesting, the base grouping kept while
// another one is shown, and the group ids later records and the undo steps
// count on.  The journal starts with them, and a resumed session is the
// session that was saved, whenever it is killed afterwards.
//
// The word is a binary text compressed and Base64url-encoded as a layout is
// (ClusterLayoutPack); object numbers in it are the saved file's
// (LogNumbering).  A damaged word, or one made for another number of
// objects, changes nothing and is reported with a trace line.
#pragma once

#include <QString>

// The word for the groups of the shown grouping, or with base those of the
// base grouping (its home groups while another grouping is shown).
QString LogGroupsPack(bool base);

// Installs the groups the word describes as the groups of property, the
// grouping then shown.  A word of the base grouping makes property the base
// grouping, shown, and saves its home groups; any other leaves the home
// groups as they are.  False when nothing was changed.
bool LogGroupsApply(const QString& property, const QString& word);
