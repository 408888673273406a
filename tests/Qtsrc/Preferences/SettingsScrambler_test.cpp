// The settings password scrambler: its byte format against a hand-computed
// fixture, round trips in every mode, what each kind of bad input gives, and
// the key setting.
#include <gtest/gtest.h>

#include <QScopedPointer>
#include <QSettings>

#include "Preferences/SettingsScrambler.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

}  // namespace

TEST(SettingsScrambler, TheKeyAndTheChainGiveTheHandComputedBytes)
{
    SettingsScrambler s(kDefaultScramblerKey);
    EXPECT_EQ(s.keyBytes, Hex("915a6e7d35b7810e"));
    EXPECT_EQ(s.compressionMode, 0);
    EXPECT_EQ(s.protectionMode, 1);
    s.SetRandomByte(0x5c);
    // Worked out by hand (CRC-16 of ISO 3309 over the UTF-8 bytes, then each
    // byte XOR key byte i mod 8 XOR the previous output byte); the 13-byte
    // chain wraps round the key.
    EXPECT_EQ(s.Encrypt("proxy-pass"), Hex("0302cd613f3275ad54239fb5bab4f2"));
    EXPECT_EQ(s.EncryptToString("proxy-pass"), "AwLNYT8yda1UI5+1urTy");
    EXPECT_EQ(s.Encrypt("ab"), Hex("0302cda414085f"));
    EXPECT_EQ(s.lastError, SettingsScrambler::NoError);
    EXPECT_EQ(s.DecryptToString("AwLNYT8yda1UI5+1urTy"), "proxy-pass");
}

TEST(SettingsScrambler, TextsComeBackInEveryMode)
{
    const QString longText = QString(1000, QChar('x'));
    struct Case {
        const char* what;
        int compression;
        int protection;
        QString text;
        char flags;
    };
    const Case cases[] = {
        {"empty", 0, 1, QString(), 2},
        {"accents", 0, 1, QString::fromUtf8("p\xc3\xa4ssw\xc3\xb6rd"), 2},
        {"SHA-1", 0, 2, "secret", 4},
        {"no integrity", 0, 0, "secret", 0},
        {"always compressed, short", 1, 1, "ab", 3},
        {"always compressed, long", 1, 1, longText, 3},
        {"compressed when smaller", 0, 1, longText, 3},
        {"never compressed", 2, 2, longText, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsScrambler s(kDefaultScramblerKey);
        s.compressionMode = c.compression;
        s.protectionMode = c.protection;
        const QByteArray bytes = s.Encrypt(c.text.toUtf8());
        ASSERT_GE(bytes.size(), 3);
        EXPECT_EQ(bytes.at(0), 3);
        EXPECT_EQ(bytes.at(1), c.flags);
        EXPECT_EQ(s.DecryptToString(QString::fromLatin1(bytes.toBase64())), c.text);
        EXPECT_EQ(s.lastError, SettingsScrambler::NoError);
    }

    // The empty text: version, flags, random byte and checksum; 8 characters of Base64.
    SettingsScrambler s(kDefaultScramblerKey);
    EXPECT_EQ(s.Encrypt(QByteArray()).size(), 5);
    EXPECT_EQ(s.EncryptToString(QString()).size(), 8);
    // Mode 0 leaves a short text as it was: its compressed form is longer.
    EXPECT_EQ(s.Encrypt("short").size(), 2 + 1 + 2 + 5);
    // Two random bytes: both scrambles read back.
    s.SetRandomByte(1);
    const QString a = s.EncryptToString("same");
    s.SetRandomByte(2);
    const QString b = s.EncryptToString("same");
    EXPECT_NE(a, b);
    EXPECT_EQ(s.DecryptToString(a), "same");
    EXPECT_EQ(s.DecryptToString(b), "same");
}

TEST(SettingsScrambler, BadInputGivesNothingAndSaysWhyOnlyWhereItShould)
{
    SettingsScrambler good(kDefaultScramblerKey);
    QByteArray changedLast = good.Encrypt("proxy-pass");
    changedLast[changedLast.size() - 1] = char(changedLast.at(changedLast.size() - 1) ^ 0x01);
    QByteArray version4 = good.Encrypt("proxy-pass");
    version4[0] = 4;
    QByteArray hashTooShort = Hex("0304aa");  // a hash flag and too few bytes for one
    // A compressed flag and a length header claiming 4 GB behind a valid checksum.
    SettingsScrambler forger(kDefaultScramblerKey);
    forger.compressionMode = 2;
    const QByteArray header = Hex("ffffffff00");
    QByteArray forged = forger.Encrypt(header);
    forged[1] = char(forged.at(1) | 1);

    struct Case {
        const char* what;
        QByteArray input;
        int error;
        const char* trace;
    };
    const Case cases[] = {
        {"changed last byte", changedLast, SettingsScrambler::IntegrityFailed, ""},
        {"version 4", version4, SettingsScrambler::UnknownVersion, "Invalid version or not a cyphertext.\n"},
        {"two bytes", Hex("0302"), SettingsScrambler::NoError, ""},
        {"nothing", QByteArray(), SettingsScrambler::NoError, ""},
        {"short hash", hashTooShort, SettingsScrambler::IntegrityFailed, ""},
        {"forged length", forged, SettingsScrambler::IntegrityFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsScrambler s(kDefaultScramblerKey);
        QByteArray out = "not run";
        const QString err = CapturedStderr([&] { out = s.Decrypt(c.input); });
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(s.lastError, c.error);
        EXPECT_EQ(err, *c.trace ? QString("Decrypt:0:") + c.trace : QString());
    }

    SettingsScrambler keyless;
    QByteArray out = "not run";
    EXPECT_EQ(CapturedStderr([&] { out = keyless.Encrypt("x"); }), "Encrypt:0:No key set.\n");
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(keyless.lastError, SettingsScrambler::NoKeySet);
    keyless.lastError = 0;
    EXPECT_EQ(CapturedStderr([&] { out = keyless.Decrypt(good.Encrypt("x")); }), "Decrypt:0:No key set.\n");
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(keyless.lastError, SettingsScrambler::NoKeySet);

    // Another key reads the text as damaged.
    SettingsScrambler other(kDefaultScramblerKey + 1);
    EXPECT_TRUE(other.DecryptToString(good.EncryptToString("proxy-pass")).isEmpty());
    EXPECT_EQ(other.lastError, SettingsScrambler::IntegrityFailed);
}

TEST(SettingsScrambler, TheKeyIsASettingWithTheBuiltInDefault)
{
    struct Case {
        const char* what;
        QVariant stored;
        quint64 key;
    };
    const Case cases[] = {
        {"missing", QVariant(), kDefaultScramblerKey},
        {"number", QVariant(quint64(12345)), 12345},
        {"hex text", QVariant("0x0102030405060708"), 0x0102030405060708ULL},
        {"decimal text", QVariant("42"), 42},
        {"not a number", QVariant("key"), kDefaultScramblerKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QScopedPointer<QSettings> s(settingstest::Store());
            s->remove("options/scramblerKey");
            if (c.stored.isValid()) s->setValue("options/scramblerKey", c.stored);
        }
        EXPECT_EQ(ScramblerKeySetting(), c.key);
    }
    settingstest::ClearStore();
}
