// Writing the objects back as SD files.  No RDKit types here.
#pragma once

// Save: writes every live object to g_dataFile; the session journal starts afresh.
void ObjWrite();
