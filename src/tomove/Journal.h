// Session journal writing: records of edits appended to "log.log".
#pragma once

#include <QString>

// Record types: positions of the keywords in the journal's keyword list.
enum LogRecord {
    LOG_OBJ_PROP = 1,
    LOG_CLUSTER_CREATE = 5,
    LOG_CLUSTER_DELETE = 6,
    LOG_CLUSTER_MOVE = 7,
    LOG_CLUSTER_MERGE = 8,
    LOG_CLUSTER_RENAME = 9,
    LOG_HOMOTHETY = 15,
    LOG_OBJ_DELPROP = 22,
    LOG_DELPROP = 23,
    LOG_PROTECT = 24,
    LOG_PROP_RENAME = 25,
    LOG_CLUSTER_ADD = 26,
    LOG_OBJ_PROPFULL = 30,
};

// Two-field and three-field records; nothing is written while g_logSuspended is set.
void LogWrite(int type, const QString& first, const QString& second);
void LogWrite3(int type, const QString& first, const QString& second, const QString& third);

// The empty-field marker "No_Info"; also the title of a group without a name.
extern QString g_noInfo;
