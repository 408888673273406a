/*
 * Keeps the proxy password for the session and, when one is reachable, in the system keyring
 * through QtKeychain, never in the settings file. One static Store holds the cached password,
 * whether it is known and whether the keyring holds it, plus a stored item taken from an old
 * settings record. Keyring() builds the keyring once, from the set factory or else the system one.
 * Reading and setting the password both adopt any stored item first, so a password found in an old
 * record is descrambled and moved to the keyring before the first lookup.
 */
#include "Preferences/PasswordStore.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt5keychain/keychain.h>

#include "Preferences/SettingsScrambler.h"
#include "sirelmain/Diagnostics.h"

namespace {

// The entry's key inside the keyring service, which Service() names after the application.
const char kProxyKey[] = "proxyPassword";
// A password slot longer than this is not a password.
const int kMaxStoredItem = 4096;

class SystemKeyring : public PasswordKeyring {
public:
    // waitMs bounds how long each keyring job is waited for.
    explicit SystemKeyring(int waitMs) : m_waitMs(waitMs) {}

    Result Read(const QString& key, QString& value) override
    {
        auto* job = new QKeychain::ReadPasswordJob(Service());
        job->setKey(key);
        return Run(job, &value);
    }
    Result Write(const QString& key, const QString& value) override
    {
        auto* job = new QKeychain::WritePasswordJob(Service());
        job->setKey(key);
        job->setTextData(value);
        return Run(job, nullptr);
    }
    Result Remove(const QString& key) override
    {
        auto* job = new QKeychain::DeletePasswordJob(Service());
        job->setKey(key);
        return Run(job, nullptr);
    }

private:
    static QString Service() { return QCoreApplication::applicationName(); }

    // Runs the job with a bounded wait; a job that has not answered by then
    // finishes (and deletes itself) on its own later.
    Result Run(QKeychain::Job* job, QString* text)
    {
        // Once given up, each later call deletes its job unstarted and reports Unavailable, so a
        // keyring that timed out or failed is not asked again this session.
        if (m_gaveUp) {
            delete job;
            return Result::Unavailable;
        }
        // Auto-delete is what lets a job that outlives the wait be left running; the insecure
        // fallback is disabled so the password never goes to QtKeychain's plain storage.
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        bool done = false;
        QKeychain::Error error = QKeychain::OtherError;
        QString errorText;
        QEventLoop loop;
        // The loop is the connection's context, so a job finishing after Run returned is
        // disconnected and never writes to these dead locals.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* finished) {
            done = true;
            error = finished->error();
            errorText = finished->errorString();
            if (text && error == QKeychain::NoError)
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) *text = read->textData();
            loop.quit();
        });
        QTimer::singleShot(m_waitMs, &loop, &QEventLoop::quit);
        job->start();
        // A job that finished inside start() skips the loop; excluding user input keeps clicks and
        // keys queued during the wait.
        if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done) {
            m_gaveUp = true;
            DEBUG_TRACE("the keyring did not answer within %d ms: passwords are kept for this session only\n", m_waitMs);
            return Result::Unavailable;
        }
        if (error == QKeychain::NoError) return Result::Ok;
        // A missing entry is a normal answer and does not give up the keyring.
        if (error == QKeychain::EntryNotFound) return Result::NotFound;
        m_gaveUp = true;
        DEBUG_TRACE("keyring unavailable (%s): passwords are kept for this session only\n", qPrintable(errorText));
        return Result::Unavailable;
    }

    int m_waitMs;
    bool m_gaveUp = false;
};

struct Store {
    PasswordKeyringFactory factory;
    std::unique_ptr<PasswordKeyring> keyring;
    bool keyringMade = false;
    QString password;
    bool known = false;  // set, read or taken in during this session
    // True only after a successful read or write in this session.
    bool inKeyring = false;
    // The old record's text, waiting for PasswordStoreAdoptStoredItem; storedItemTaken keeps only
    // the first one taken.
    QString storedItem;
    bool storedItemTaken = false;
};

Store& TheStore()
{
    static Store store;
    return store;
}

PasswordKeyring* Keyring()
{
    Store& s = TheStore();
    if (!s.keyringMade) {
        s.keyringMade = true;
        // A null keyring means the password lives only in Store::password.
        s.keyring = s.factory ? s.factory() : PasswordKeyringSystem();
        if (!s.keyring) DEBUG_TRACE("no keyring reachable: the proxy password is kept for this session only\n");
    }
    return s.keyring.get();
}

}  // namespace

bool PasswordKeyringReachable()
{
    // Reachable when the session bus address is set or XDG_RUNTIME_DIR holds a socket named bus.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    struct stat info;
    return ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::unique_ptr<PasswordKeyring> PasswordKeyringSystem(int waitMs)
{
    if (!PasswordKeyringReachable()) return nullptr;
    return std::make_unique<SystemKeyring>(waitMs);
}

void PasswordStoreSetKeyringFactory(PasswordKeyringFactory factory)
{
    Store& s = TheStore();
    s.factory = std::move(factory);
    // The next Keyring() call builds from the new factory.
    s.keyring.reset();
    s.keyringMade = false;
}

QString PasswordStoreProxyPassword()
{
    PasswordStoreAdoptStoredItem();
    Store& s = TheStore();
    if (s.known) return s.password;
    // Set before the read, so a failed or empty read is not retried.
    s.known = true;
    if (PasswordKeyring* keyring = Keyring()) {
        QString value;
        if (keyring->Read(QString::fromLatin1(kProxyKey), value) == PasswordKeyring::Result::Ok) {
            s.password = value;
            s.inKeyring = true;
        }
    }
    return s.password;
}

bool PasswordStoreSetProxyPassword(const QString& password)
{
    PasswordStoreAdoptStoredItem();
    Store& s = TheStore();
    s.password = password;
    s.known = true;
    s.inKeyring = false;
    if (PasswordKeyring* keyring = Keyring()) {
        const QString key = QString::fromLatin1(kProxyKey);
        // An empty password removes the entry and returns false.
        if (password.isEmpty())
            keyring->Remove(key);
        else
            s.inKeyring = keyring->Write(key, password) == PasswordKeyring::Result::Ok;
    }
    return s.inKeyring;
}

bool PasswordStoreProxyInKeyring()
{
    return TheStore().inKeyring;
}

void PasswordStoreTakeStoredItem(const QString& storedText)
{
    Store& s = TheStore();
    if (s.storedItemTaken || storedText.isEmpty()) return;
    s.storedItemTaken = true;
    // Text longer than kMaxStoredItem is marked taken but dropped.
    if (storedText.size() <= kMaxStoredItem) s.storedItem = storedText;
}

void PasswordStoreAdoptStoredItem()
{
    Store& s = TheStore();
    if (s.storedItem.isEmpty()) return;
    const QByteArray scrambled = QByteArray::fromBase64(s.storedItem.toLatin1());
    // Cleared before any check, so an item is adopted at most once.
    s.storedItem.clear();
    if (s.known) return;  // the session's own password wins
    // Anything but the scrambler's format with its integrity check (the
    // program always wrote one) is quietly no password.
    if (scrambled.size() < 3 || scrambled.at(0) != 3 || (scrambled.at(1) & (2 | 4)) == 0) return;
    SettingsScrambler scrambler(ScramblerKeySetting());
    const QString password = QString::fromUtf8(scrambler.Decrypt(scrambled));
    if (password.isEmpty()) return;
    // Caches it, marks it known and writes it to the keyring.
    PasswordStoreSetProxyPassword(password);
    DEBUG_TRACE("the proxy password kept in the settings by an earlier version was moved out of them\n");
}

void PasswordStoreReset()
{
    Store& s = TheStore();
    // The factory is kept, so the next Keyring() call builds from it again.
    s.keyring.reset();
    s.keyringMade = false;
    s.password.clear();
    s.known = false;
    s.inKeyring = false;
    s.storedItem.clear();
    s.storedItemTaken = false;
}
