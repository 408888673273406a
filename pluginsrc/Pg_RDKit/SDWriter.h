// Writing the objects back as SD files.  No RDKit types here.
#pragma once

#include <QString>

// Save: writes every live object to g_dataFile; the session journal starts afresh.
void ObjWrite();
// Writes the set to g_outputPath, the "-out" path, when one was given.
void Pg_SaveToOutFile();

// ---- save paths of the File menu
// The save-file prompt; empty when cancelled.
QString Pg_SaveFileDialog();
// Writes every live object / the selected objects to path.
void ObjWriteAs(const QString& path);
void ObjWriteSelected(const QString& path);
