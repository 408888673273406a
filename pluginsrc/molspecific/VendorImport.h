// The vendor query's results (identifier -> SMILES) as objects: appended to
// the open set, or, with no set open, made into a new set backed by an empty
// SD file in the temporary folder.  Each call is one numbered batch; every
// imported object carries "ID" (its identifier) and "MolPort" (the batch).
#pragma once

#include <QMap>
#include <QString>

// The object count after the import; 0 when nothing was imported (an empty
// map, or no SMILES RDKit reads: then nothing changes).  When the temporary
// file of a new set cannot be made the process ends with status 255.
int Pg_ImportMolport(const QMap<QString, QString>& results);

// An appended import's object made again on resuming as obj, the next row of
// a set that has objects: its molecule from the SMILES, labelled id, drawn
// white.  False, with no row added, when RDKit refuses the SMILES.
bool Pg_ImportedObject(int obj, const QString& id, const QString& smiles);

// The batch number of the last import, 0 before the first (tests reset it).
int Pg_MolportBatch();
void Pg_MolportBatchReset();
