#include "molspecific/PgHooks.h"

QStringList g_builtinColumns = {" Similarity", " SimScore", " FocusTime", " Index", "Cluster", " Tags1",
                                " Tags2",      " Tags3",    " Tags4",     " Tags5", " Title"};
std::vector<int> g_droppedObjects;
bool g_fingerprintsReady = false;
int g_setReady = 0;
bool g_setModified = false;
