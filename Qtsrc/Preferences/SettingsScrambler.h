// The settings password scrambler: turns a text into a scrambled byte string
// under a 64-bit key, as Base64 text, and back.  It only keeps a password from
// being readable at a glance; the key is a setting with a known default, so it
// protects nothing.  The program no longer stores passwords this way (see
// PasswordStore.h); it still reads texts scrambled by earlier versions.
//
// Scrambled string (numbers big-endian): version 3; flags (1 compressed,
// 2 a CRC-16 follows, 4 a SHA-1 hash follows); then, scrambled as one chain,
// a random byte, the checksum or hash of the data, and the data (the text's
// UTF-8 bytes, qCompress'ed when flag 1).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class SettingsScrambler {
public:
    enum Error { NoError = 0, NoKeySet = 1, UnknownVersion = 2, IntegrityFailed = 3 };

    // No key: every call fails with NoKeySet.
    SettingsScrambler();
    explicit SettingsScrambler(quint64 key);

    void SetKey(quint64 key);
    // Remakes keyBytes from key, least significant byte first.
    void SplitKey();

    // Empty on failure (lastError says why).  A wrong version and a missing key
    // write a trace line; a damaged or too short input does not.
    QByteArray Encrypt(const QByteArray& plain);
    QByteArray Decrypt(const QByteArray& scrambled);
    QString EncryptToString(const QString& text);
    QString DecryptToString(const QString& text);

    // The byte put in front of the data; -1 (the default) draws it from the
    // scrambler's own generator, seeded from the clock at construction.
    void SetRandomByte(int byte) { m_fixedByte = byte; }

    quint64 key = 0;
    QByteArray keyBytes;
    int compressionMode = 0;  // 0 when smaller, 1 always, else never
    int protectionMode = 1;   // 1 CRC-16, 2 SHA-1, else none
    int lastError = NoError;

private:
    int NextRandomByte();

    quint32 m_randomState = 0;
    int m_fixedByte = -1;
};

// The key of earlier versions, the default of the setting "options/scramblerKey".
constexpr quint64 kDefaultScramblerKey = 0x0E81B7357D6E5A91ULL;

// The key from "options/scramblerKey" (a number, or text in decimal or with
// "0x"); the default when it is missing or unreadable.  Never call it while
// the settings store is decoding a value.
quint64 ScramblerKeySetting();
