// The password store: keyring or session, the password slot of stored
// records from earlier versions taken in once, and no wait without a keyring.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QScopedPointer>
#include <QSettings>
#include <QTemporaryDir>

#include "Preferences/Options.h"
#include "Preferences/PasswordStore.h"
#include "Preferences/SettingsScrambler.h"
#include "PrefsTestSupport.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"

using namespace prefstest;

namespace {

// Password text used in every test; the checks that the settings file does not contain it show the
// password never reaches the file in clear or in the slot.
const char kMarker[] = "Marker-pw-7Q";

// A record with a distinctive user name, its password slot holding text.
QByteArray StoredRecordWithSlot(const QString& slotText)
{
    // The user name must occur only once in the record's bytes, because VariantWithPasswordSlot
    // finds the password slot right after the first match of the streamed user name.
    DOptions d;
    d.proxyUser = "user-85-marker";
    return VariantWithPasswordSlot(d, slotText);
}

class PasswordStoreTest : public ::testing::Test {
protected:
    // Each test starts from an empty settings store, so a record written by one test cannot be
    // loaded by the next.
    void TearDown() override { settingstest::ClearStore(); }
};

// Environment variables put back as they were.
class ScopedEnv {
public:
    // qgetenv gives an empty array for an unset variable, so m_had is what tells "unset" apart
    // from "set to empty" when the value is put back.
    explicit ScopedEnv(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~ScopedEnv()
    {
        // A variable that was unset at construction is removed again rather than left set to an
        // empty value.
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    void Set(const QByteArray& value) { qputenv(m_name, value); }
    void Unset() { qunsetenv(m_name); }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_value;
};

}  // namespace

TEST_F(PasswordStoreTest, TheKeyringKeepsThePasswordWhenOneAnswersElseTheSessionDoes)
{
    // UseFakeKeyring also resets the store, so each pass starts as a new session with an empty
    // keyring.
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "keyring answers" : "keyring refuses");
        auto keyring = UseFakeKeyring(answers);
        // This first read is the one keyring read listed in the calls check below.
        EXPECT_EQ(PasswordStoreProxyPassword(), "");
        // The return value says whether the keyring took the password; when the keyring refuses,
        // the password is kept in the session only.
        EXPECT_EQ(PasswordStoreSetProxyPassword(kMarker), answers);
        EXPECT_EQ(PasswordStoreProxyInKeyring(), answers);
        EXPECT_EQ(PasswordStoreProxyPassword(), kMarker);
        EXPECT_EQ(keyring->entries.count("proxyPassword"), answers ? 1u : 0u);
        // Read once: the session's copy answers afterwards.
        EXPECT_EQ(keyring->calls, QStringList({"read proxyPassword", "write proxyPassword"}));

        // The next session finds it in the keyring, or has none.
        PasswordStoreReset();
        // Only the keyring survives PasswordStoreReset, so a refusing keyring leaves nothing to
        // read back.
        EXPECT_EQ(PasswordStoreProxyPassword(), answers ? QString(kMarker) : QString());
        // The empty password removes the entry.
        PasswordStoreSetProxyPassword(QString());
        EXPECT_TRUE(keyring->entries.empty());
        EXPECT_EQ(PasswordStoreProxyPassword(), "");
    }

    // No keyring at all: the session only, nothing asked.
    PasswordStoreSetKeyringFactory([] { return std::unique_ptr<PasswordKeyring>(); });
    PasswordStoreReset();
    EXPECT_FALSE(PasswordStoreSetProxyPassword(kMarker));
    EXPECT_EQ(PasswordStoreProxyPassword(), kMarker);
    // Without a keyring, the reset drops the only copy of the password.
    PasswordStoreReset();
    EXPECT_EQ(PasswordStoreProxyPassword(), "");
}

TEST_F(PasswordStoreTest, AStoredSlotIsTakenInOnceAndWrittenEmptyAtTheNextSave)
{
    // The default key turns the marker into a slot text of the kind found in older records.
    SettingsScrambler earlier(kDefaultScramblerKey);
    const QString scrambled = earlier.EncryptToString(kMarker);
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "keyring answers" : "session only");
        auto keyring = UseFakeKeyring(answers);
        settingstest::WriteStoreFile({{"opt", StoredRecordWithSlot(scrambled)}});
        // The cached store is dropped so that OptionsLoad reads the file just written.
        settingstest::ForgetCachedStore();
        OptionsLoad(&g_dOptions, &g_opt);
        EXPECT_EQ(g_dOptions.proxyUser, "user-85-marker");
        // The slot's password goes to the store, not into the loaded options.
        EXPECT_TRUE(g_dOptions.proxyPassword.isEmpty());
        EXPECT_EQ(PasswordStoreProxyPassword(), kMarker);
        EXPECT_EQ(PasswordStoreProxyInKeyring(), answers);
        if (answers) {
            EXPECT_EQ(keyring->entries["proxyPassword"], kMarker);
        }

        // Once: a later record's slot changes nothing.
        PasswordStoreTakeStoredItem(earlier.EncryptToString("other"));
        EXPECT_EQ(PasswordStoreProxyPassword(), kMarker);

        // The save writes the record again with an empty slot, and neither the clear nor the
        // scrambled password remains anywhere in the file.
        OptionsSave(&g_dOptions, &g_opt);
        const QByteArray stored = StoredOptionBytes("opt");
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(PasswordSlot(stored, "user-85-marker"), "");
        const QByteArray file = StoreFileText();
        EXPECT_FALSE(file.contains(kMarker));
        EXPECT_FALSE(file.contains(scrambled.toLatin1()));
        // The store is cleared because the next pass writes its own file.
        settingstest::ClearStore();
    }

    // A key set in the settings is the one the slot is read with.
    UseFakeKeyring(false);
    SettingsScrambler own(0x1122334455667788ULL);
    {
        QScopedPointer<QSettings> s(settingstest::Store());
        // The key is stored as a hex string under options/scramblerKey, and the slot below is read
        // with that key instead of the default.
        s->setValue("options/scramblerKey", "0x1122334455667788");
    }
    PasswordStoreTakeStoredItem(own.EncryptToString("own key"));
    // The item is taken first and then adopted; only after the adopt step does the store hold the
    // decoded password.
    PasswordStoreAdoptStoredItem();
    EXPECT_EQ(PasswordStoreProxyPassword(), "own key");

    // The session's own password wins over a slot read later.
    UseFakeKeyring(false);
    // A password set in this session takes priority, so the stored slot taken afterwards is
    // ignored.
    PasswordStoreSetProxyPassword("typed");
    PasswordStoreTakeStoredItem(earlier.EncryptToString("older"));
    EXPECT_EQ(PasswordStoreProxyPassword(), "typed");
}

TEST_F(PasswordStoreTest, DamagedOrForeignSlotsGiveNoPasswordAndNoMessage)
{
    SettingsScrambler earlier(kDefaultScramblerKey);
    QByteArray damaged = earlier.Encrypt(kMarker);
    // Flips one bit of the last byte and leaves the rest of the encrypted bytes as they were.
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x20);
    QByteArray version4 = earlier.Encrypt(kMarker);
    version4[0] = 4;
    SettingsScrambler unprotected(kDefaultScramblerKey);
    unprotected.protectionMode = 0;
    // A key that differs from the default only in its low eight bits.
    SettingsScrambler otherKey(kDefaultScramblerKey ^ 0xFF);
    const struct {
        const char* what;
        QString slot;
    } cases[] = {
        {"damaged", QString::fromLatin1(damaged.toBase64())},
        {"version 4", QString::fromLatin1(version4.toBase64())},
        {"plain text", kMarker},
        {"not Base64", QString::fromUtf8("\xc3\xa9t\xc3\xa9 !")},
        {"no integrity check", unprotected.EncryptToString(kMarker)},
        {"another key", otherKey.EncryptToString(kMarker)},
        {"too long", QString(5000, QChar('A'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The keyring answers, so any attempt to store a decoded password would show up as a write
        // in its calls.
        auto keyring = UseFakeKeyring(true);
        const QString err = CapturedStderr([&] {
            const QString out = CapturedStdout([&] {
                settingstest::WriteStoreFile({{"opt", StoredRecordWithSlot(c.slot)}});
                settingstest::ForgetCachedStore();
                OptionsLoad(&g_dOptions, &g_opt);
            });
            EXPECT_EQ(out, "");
        });
        EXPECT_EQ(err, "");
        EXPECT_EQ(g_dOptions.proxyUser, "user-85-marker");
        EXPECT_TRUE(keyring->calls.filter("write").isEmpty());
        EXPECT_EQ(PasswordStoreProxyPassword(), "");
        settingstest::ClearStore();
    }
}

TEST_F(PasswordStoreTest, WithoutASessionBusTheSystemKeyringIsNotAskedAndNothingWaits)
{
    // Both variables are restored when the test ends, whatever the test sets them to.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS");
    ScopedEnv runtime("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bus.Unset();

    runtime.Unset();
    // With neither variable set, the system keyring is not reachable and no system keyring object
    // is made.
    EXPECT_FALSE(PasswordKeyringReachable());
    EXPECT_EQ(PasswordKeyringSystem(), nullptr);
    runtime.Set(dir.path().toUtf8());
    EXPECT_FALSE(PasswordKeyringReachable());
    {
        QFile plain(dir.filePath("bus"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(PasswordKeyringReachable());  // a file, not a socket
    QFile::remove(dir.filePath("bus"));
    {
        QLocalServer socket;
        // Listening creates a local socket at runtime-dir/bus, which counts as a reachable bus; it
        // is removed when the server goes out of scope.
        ASSERT_TRUE(socket.listen(dir.filePath("bus")));
        EXPECT_TRUE(PasswordKeyringReachable());
    }
    runtime.Unset();
    bus.Set("unix:path=/nonexistent/bus");
    // A bus address being set is enough to count as reachable, even when its path does not exist.
    EXPECT_TRUE(PasswordKeyringReachable());

    // The program's own choice with no bus: the session path, at once.
    bus.Unset();
    PasswordStoreSetKeyringFactory(nullptr);
    PasswordStoreReset();
    const QString err = CapturedStderr([] { EXPECT_FALSE(PasswordStoreSetProxyPassword(kMarker)); });
    // The single stderr line states that the password is kept for this session only.
    EXPECT_EQ(err, "Keyring:0:no keyring reachable: the proxy password is kept for this session only\n");
    EXPECT_EQ(PasswordStoreProxyPassword(), kMarker);
}
