// Substructure search over the objects' molecules.  Hits are selected and
// their matched atoms highlighted (the atom selection bits); unless
// g_opt.findOnly is set, each hit's molecule is also aligned onto the query.
// Each search returns its hit count; a query that is empty, unreadable or
// refused by RDKit gives 0 and changes nothing.  No RDKit types here.
#pragma once

#include <string>

// Query: the atoms the lasso marked on the atom-selection object; searched
// are the live, unhidden objects of its group (all groups with
// g_opt.searchAllGroups).
int ObjFindFragment();
// Query: the first record of the MOL text, perceived fully when the plug-in
// uses chirality or aromaticity; searched are all live objects, hidden ones
// included.  Aligned hits lose their rotation.
int ObjFindFromMolBlock(const std::string& molBlock);
// The same, aligning: clears g_opt.findOnly first.
int ObjAlignFromMolBlock(const std::string& molBlock);
// "Find clipboard content" (find only) / "Align From Clipboard".
int Pg_FindFromClipboard();
int Pg_AlignFromClipboard();
