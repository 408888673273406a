// Helpers of the preferences tests: a keyring fake behind the store's
// interface, the stored display options' bytes read straight from the
// settings file, and records whose password slot holds a given text.
#pragma once

#include <map>
#include <memory>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QScopedPointer>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "Preferences/Options.h"
#include "Preferences/PasswordStore.h"
#include "support/SettingsTestSupport.h"

namespace prefstest {

// A keyring that answers, or refuses as a locked or absent one does.
struct KeyringState {
    std::map<QString, QString> entries;
    bool answers = true;
    QStringList calls;  // "read key", "write key", "remove key" (never the value)
};

class FakeKeyring : public PasswordKeyring {
public:
    explicit FakeKeyring(std::shared_ptr<KeyringState> state) : m_state(std::move(state)) {}
    Result Read(const QString& key, QString& value) override
    {
        m_state->calls << "read " + key;
        if (!m_state->answers) return Result::Unavailable;
        const auto it = m_state->entries.find(key);
        if (it == m_state->entries.end()) return Result::NotFound;
        value = it->second;
        return Result::Ok;
    }
    Result Write(const QString& key, const QString& value) override
    {
        m_state->calls << "write " + key;
        if (!m_state->answers) return Result::Unavailable;
        m_state->entries[key] = value;
        return Result::Ok;
    }
    Result Remove(const QString& key) override
    {
        m_state->calls << "remove " + key;
        if (!m_state->answers) return Result::Unavailable;
        return m_state->entries.erase(key) ? Result::Ok : Result::NotFound;
    }

private:
    std::shared_ptr<KeyringState> m_state;
};

// The store's keyring from now on is a fake over the state (a new session).
inline std::shared_ptr<KeyringState> UseFakeKeyring(bool answers)
{
    auto state = std::make_shared<KeyringState>();
    state->answers = answers;
    PasswordStoreSetKeyringFactory([state] { return std::make_unique<FakeKeyring>(state); });
    PasswordStoreReset();
    return state;
}

// A stored variant as the settings file holds it (see Options_test.cpp).
template <class T>
QByteArray VariantBytes(const char* typeName, const T& record)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_4_0);
    s << quint32(QMetaType::User) << typeName << record;
    return bytes;
}

// A QString as a data stream writes it.
inline QByteArray StreamString(const QString& text)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << text;
    return bytes;
}

// The display options' variant with text in the password slot, found just
// after the user name (which must be distinctive).
inline QByteArray VariantWithPasswordSlot(const DOptions& d, const QString& text)
{
    QByteArray bytes = VariantBytes("DOptions", d);
    const QByteArray user = StreamString(d.proxyUser);
    const int slot = bytes.indexOf(user) + user.size();
    bytes.replace(slot, 4, StreamString(text));
    return bytes;
}

// The text of the password slot after the user name in a record's bytes;
// "<no slot>" when the user name is not found.
inline QString PasswordSlot(const QByteArray& bytes, const QString& user)
{
    const QByteArray userBytes = StreamString(user);
    const int at = bytes.indexOf(userBytes);
    if (at < 0) return "<no slot>";
    QDataStream s(bytes.mid(at + userBytes.size()));
    QString text;
    s >> text;
    return text;
}

// The settings file's raw text.
inline QByteArray StoreFileText()
{
    QScopedPointer<QSettings> s(settingstest::Store());
    s->sync();
    QFile f(s->fileName());
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// The bytes of a stored value of the "options" group as the file holds them,
// undoing the file's escapes ("\xHH", octal, the letter escapes, quotes);
// empty when the key is not there.
inline QByteArray StoredOptionBytes(const QString& key)
{
    const QList<QByteArray> lines = StoreFileText().split('\n');
    bool inOptions = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith('[')) inOptions = line.trimmed() == "[options]";
        if (!inOptions || !line.startsWith(key.toUtf8() + "=")) continue;
        const QByteArray value = line.mid(key.size() + 1);
        QByteArray out;
        for (int i = 0; i < value.size(); ++i) {
            const char c = value.at(i);
            if (c == '"') continue;
            if (c != '\\' || i + 1 >= value.size()) {
                out += c;
                continue;
            }
            const char e = value.at(++i);
            auto isHex = [](char h) { return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'); };
            if (e == 'x') {
                int v = 0;
                while (i + 1 < value.size() && isHex(value.at(i + 1))) v = v * 16 + QByteArray(1, value.at(++i)).toInt(nullptr, 16);
                out += char(v);
            } else if (e >= '0' && e <= '7') {
                int v = e - '0';
                while (i + 1 < value.size() && value.at(i + 1) >= '0' && value.at(i + 1) <= '7') v = v * 8 + (value.at(++i) - '0');
                out += char(v);
            } else {
                static const char letters[] = "a\ab\bf\fn\nr\rt\tv\v";
                const char* hit = nullptr;
                for (const char* p = letters; *p; p += 2)
                    if (*p == e) hit = p;
                out += hit ? hit[1] : e;
            }
        }
        if (out.startsWith("@Variant(") && out.endsWith(')')) return out.mid(9, out.size() - 10);
        return out;
    }
    return QByteArray();
}

}  // namespace prefstest
