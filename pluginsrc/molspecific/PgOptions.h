// The molecule plug-in's options record, its place in the settings store (key
// "pg" of the group "options") and the plug-in's preferences page.  No RDKit
// here: the core includes this header.
#pragma once

#include <QColor>
#include <QMetaType>

class ConfigUI;
class QDataStream;
class QSettings;

// A default-constructed record has invalid colours and every other field 0 or
// false; the live defaults come from the plug-in's start-up and Pg_ResetPrefs.
struct PgOptions {
    bool useChirality = false;    // substructure matching honours chirality
    bool useAromaticity = false;  // aromaticity perceived for all objects
    int imageSize = 0;            // side in pixels of the offscreen structure pictures
    QColor bgColor;               // picture background
    QColor fgColor;               // picture lines and text
    QColor scaffoldColor;         // highlight of substructures and scaffolds
    int molportTimeout = 0;       // vendor web request time-out, seconds
    // Run-time state, never stored.
    bool scaffoldsMatchGrouping = false;
    bool scaffoldsBuilt = false;
    bool scaffoldsHidden = false;
};

// Stored form: useChirality, useAromaticity, bgColor, fgColor, imageSize
// (int32), molportTimeout (int32), scaffoldColor.  The run-time fields are
// neither written nor read.  Reading corrects values that would make the
// pictures unusable (PgOptionsCorrect); a truncated or corrupt record sets the
// stream's status and gives the zeroed record, corrected to the defaults.
QDataStream& operator<<(QDataStream& s, const PgOptions& o);
QDataStream& operator>>(QDataStream& s, PgOptions& o);

// Image size 0 (or outside the page's 0..1000) becomes 128; an invalid colour
// or a time-out below 1 s takes its default (traced); equal background and
// foreground become white and grey; a black highlight becomes red.
void PgOptionsCorrect(PgOptions& o);
// The stored fields get their defaults (no chirality, no aromaticity, 128
// pixels, white on grey, red highlight, 60 s); the run-time fields are kept.
void PgOptionsSetDefaults(PgOptions& o);
// Registers "PgOptions" with the alias "pg" and the stream operators; repeating
// it is harmless.
void PgOptionsRegisterType();

extern PgOptions g_pgOptions;       // the live options
extern PgOptions g_pgOptionsSaved;  // taken when the page is built, restored by Cancel

// Each takes the open settings object; load and save expect the caller to have
// entered the group "options".  A missing "pg" leaves the live options alone.
void Pg_LoadPrefs(QSettings& settings);
void Pg_SavePrefs(QSettings& settings);
void Pg_ClearPrefs(QSettings& settings);

// The "Molecule specific" page of the preferences dialog.  The page index
// arguments are not used.
void Pg_AddPrefsPage(ConfigUI* dialog);
void Pg_PrefsShow(int page);
void Pg_PrefsAccept(int page);
void Pg_PrefsReject();
// The plug-in's share of Reset Preferences: its own defaults and the display
// and application options it owns.
void Pg_ResetPrefs();

Q_DECLARE_METATYPE(PgOptions)
