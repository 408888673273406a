// Session journal writing: records of edits appended to "log.log".
#pragma once

#include <QString>

// Record types: positions of the keywords in the journal's keyword list.
enum LogRecord {
    LOG_OBJ_PROP = 1,
    LOG_OBJ_DELPROP = 22,
    LOG_DELPROP = 23,
    LOG_PROTECT = 24,
    LOG_PROP_RENAME = 25,
    LOG_OBJ_PROPFULL = 30,
};

// Two-field and three-field records; nothing is written while g_logSuspended is set.
void LogWrite(int type, const QString& first, const QString& second);
void LogWrite3(int type, const QString& first, const QString& second, const QString& third);
