// Where the proxy password lives: in the system keyring (QtKeychain, no
// insecure fallback) when one answers, otherwise in memory for the session
// only.  It is never written to the settings file, never traced and never
// shown.  A password that an earlier version kept scrambled in the stored
// display options is taken in once and then written empty with the record.
#pragma once

#include <functional>
#include <memory>

#include <QString>

// The small interface the store talks to; tests give a fake of their own.
class PasswordKeyring {
public:
    enum class Result { Ok, NotFound, Unavailable };
    virtual ~PasswordKeyring() = default;
    virtual Result Read(const QString& key, QString& value) = 0;
    virtual Result Write(const QString& key, const QString& value) = 0;
    virtual Result Remove(const QString& key) = 0;
};

// Longest wait for one keyring answer.
constexpr int kKeyringWaitMs = 5000;

// A session bus can be reached: DBUS_SESSION_BUS_ADDRESS is set or
// XDG_RUNTIME_DIR holds the socket "bus".  Nothing is asked over it.
bool PasswordKeyringReachable();
// The system keyring under the program's service (the application name);
// each call waits at most waitMs, and after one that got no answer or found no
// keyring service every later call answers Unavailable at once.  Null, at
// once, when no session bus can be reached.
std::unique_ptr<PasswordKeyring> PasswordKeyringSystem(int waitMs = kKeyringWaitMs);

// The keyring the store makes at its first use: by default the system one.
// A factory that gives null keeps passwords for the session only.
using PasswordKeyringFactory = std::function<std::unique_ptr<PasswordKeyring>()>;
void PasswordStoreSetKeyringFactory(PasswordKeyringFactory factory);

// The proxy password: the session's, else the keyring's (read once), else empty.
QString PasswordStoreProxyPassword();
// Keeps the password for the session and in the keyring when one answers;
// true when the keyring holds it.  The empty text removes it.
bool PasswordStoreSetProxyPassword(const QString& password);
// The keyring holds the session's proxy password.
bool PasswordStoreProxyInKeyring();

// The stored display options' password slot as read from the settings (the
// record reader calls it for a non-empty slot).  Only the first text of the
// process is kept; nothing else happens here, so it is safe while the settings
// store is decoding.  PasswordStoreAdoptStoredItem (and every read or write of
// the password) then unscrambles it with the key of "options/scramblerKey" and
// keeps it as the proxy password, unless the session already has one.  A text
// that is not a scrambled password gives none, without a message.
void PasswordStoreTakeStoredItem(const QString& storedText);
void PasswordStoreAdoptStoredItem();

// Forgets the session's password, a stored item not yet taken in and the
// keyring in use (the factory stays).
void PasswordStoreReset();
