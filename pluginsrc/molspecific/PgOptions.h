// The molecule plug-in's options and their place in the settings store (key
// "pg" of the group "options").  No RDKit here: the core includes this header.
#pragma once

class QSettings;

// Each takes the open settings object; load and save expect the caller to have
// entered the group "options".
void Pg_LoadPrefs(QSettings& settings);
void Pg_SavePrefs(QSettings& settings);
void Pg_ClearPrefs(QSettings& settings);
