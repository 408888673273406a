/*
 * Empties the object table and molecule store, sizes them by the file's record count, reads the
 * file and rebuilds the property list.
 */
#include "SdTestSupport.h"

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "PropListClass/PropList.h"

int ReadSdIntoTable(const QString& path)
{
    ObjectTableFree();
    g_nbDeleted = 0;
    MolStoreClear(0);
    const int records = SDFileCount(path);
    // Counting comes before sizing, so an uncountable file leaves both empty.
    if (records < 0) return -1;
    g_objAttribs.assign(size_t(records), {});
    ObjectTableAlloc(records);
    MolStoreResize(records);
    const int read = Pg_ReadSDFile(path, false);
    PropListRebuild();
    return read;
}
