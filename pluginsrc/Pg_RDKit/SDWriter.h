// Writing the objects back as SD files.  No RDKit types here.
#pragma once

// Save: writes every live object to g_dataFile; the session journal starts afresh.
void ObjWrite();
// Writes the set to g_outputPath, the "-out" path, when one was given.
void Pg_SaveToOutFile();
