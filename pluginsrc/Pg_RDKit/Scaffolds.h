// The scaffold commands: "Murcko" stores each object's Murcko scaffold in
// " Murcko" and regroups by it; "MCS" finds each group's maximum common
// substructure.  Both align the members onto their group's scaffold and
// highlight it.  No RDKit types here.
#pragma once

void Pg_MurckoGroups();
void Pg_McsAlignGroups();
