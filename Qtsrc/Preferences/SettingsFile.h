// The settings file checked as text before Qt's reader sees it.
//
// Qt's ini reader decodes every "@Variant(" value of a section, through
// QDataStream, the first time any key of that section is read, written or
// removed.  Some of Qt's own types crash or allocate without bound on damaged
// bytes (a point list whose count claims 2^31 points, a string list whose
// count asks for gigabytes), so one damaged value would stop every start.
// The file is therefore read here first, split into lines and values the way
// Qt splits them, and every stored variant is checked without decoding it:
// its type must be one of a few plain types whose counts and lengths fit in
// its bytes, or one of our own records (DOptions, opt, PgOptions), whose
// bounded readers must read it whole; under the keys of our records
// ("options/opt", "options/sopt", "options/pg") only that record will do.  A
// value that fails is taken out of the file (the file as it was is kept
// beside it); a file that cannot be checked (too large) is set aside whole,
// renamed beside itself.  Nothing else in the file changes, so the other
// groups (recent files, shortcuts, proxy) stay.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

// What a check takes out besides damaged values.
enum class SettingsDrop {
    Nothing,
    // The stored preferences ("options", "recentFileList", "splash",
    // "blackandwhite", "pg"), taken out as text without being decoded.
    Preferences,
};

struct SettingsCheck {
    enum Outcome {
        Clean,     // nothing damaged (values may have been dropped as asked)
        Repaired,  // damaged values taken out; the file as it was is keptAs
        SetAside,  // the whole file renamed to keptAs; the store starts empty
    };
    Outcome outcome = Clean;
    QString keptAs;
    QStringList damagedKeys;  // full keys ("options/opt") of the values taken out
    bool Damaged() const { return outcome != Clean; }
};

// Checks the file at path and rewrites it (through a temporary file) when a
// value is taken out.  A missing file is clean.
SettingsCheck SettingsFileCheck(const QString& path, SettingsDrop drop = SettingsDrop::Nothing);

// True when one stored variant's bytes (what follows "@Variant(") can be
// decoded by Qt without harm and, for our records, read whole.
bool SettingsVariantSafe(const QByteArray& bytes);

// The application's own store, Veldra.conf alone.  Every settings object the
// program makes is one of these.  Qt would otherwise take each key the file
// lacks from the organisation's files (Quindrel.conf in the user's and the
// system's folders): files the program never writes and no check has seen,
// whose section Qt decodes whole at that first read.
class ProgramSettings : public QSettings {
public:
    ProgramSettings();
};

// The application's own store.  Start-up checks it before the first QSettings
// is made; later readers call SettingsStoreGuard, which checks again only when
// the file changed since the last check in this process (another instance,
// a key profile copied in place) and tells the user at once of any damage.
SettingsCheck SettingsStoreCheck(SettingsDrop drop = SettingsDrop::Nothing);
void SettingsStoreGuard();
// The one message telling the user what a damaging check did; empty when clean.
QString SettingsCheckMessage(const SettingsCheck& check);
