/*
 * Converts bytes to the scrambled form described in the header and back. Encrypt may compress the
 * input, then puts a CRC-16 or SHA-1 of the result and a random byte in front of it, chains every
 * byte through the 8 key bytes and the previous output byte, and adds the version and flags.
 * Decrypt undoes these steps in reverse order and checks integrity before inflating. Both fail
 * with NoKeySet until SetKey, or the key constructor, has filled keyBytes.
 */
#include "Preferences/SettingsScrambler.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSettings>
#include <QtEndian>

#include "Preferences/SettingsFile.h"
#include "sirelmain/Diagnostics.h"

namespace {

const char kVersion = 3;
enum Flag { Compressed = 1, Checksum = 2, Hash = 4 };
const int kHashSize = 20;
// zlib inflates at most about 1032:1; a length header claiming more is forged.
const qint64 kMaxInflation = 1032;

// Two bytes of Qt's 16-bit qChecksum, high byte first, so a stored value compares bytewise with a
// recomputed one.
QByteArray ChecksumBytes(const QByteArray& data)
{
    const quint16 crc = qChecksum(data.constData(), uint(data.size()));
    QByteArray out(2, '\0');
    qToBigEndian(crc, out.data());
    return out;
}

}  // namespace

SettingsScrambler::SettingsScrambler()
{
    // Only the low 16 bits of the millisecond clock seed the generator, so scramblers built in the
    // same millisecond draw the same bytes.
    m_randomState = quint32(QDateTime::currentMSecsSinceEpoch() & 0xFFFF);
}

SettingsScrambler::SettingsScrambler(quint64 k) : SettingsScrambler()
{
    SetKey(k);
}

void SettingsScrambler::SetKey(quint64 k)
{
    key = k;
    SplitKey();
}

void SettingsScrambler::SplitKey()
{
    // Byte i holds bits 8i to 8i+7 of key: key 0x0102 gives keyBytes[0] = 0x02, keyBytes[1] = 0x01
    // and zeros after. The i % 8 indexing in Encrypt and Decrypt needs exactly 8 bytes.
    keyBytes.resize(8);
    for (int i = 0; i < 8; ++i) keyBytes[i] = char((key >> (8 * i)) & 0xFF);
}

// The same 15-bit generator as the program's, on a state of its own: the
// program-wide sequence is not reseeded.
int SettingsScrambler::NextRandomByte()
{
    // A fixed byte leaves the generator state untouched and makes the output repeatable.
    if (m_fixedByte >= 0) return m_fixedByte & 0xFF;
    m_randomState = m_randomState * 214013u + 2531011u;
    return int((m_randomState >> 16) & 0x7FFF) & 0xFF;
}

QByteArray SettingsScrambler::Encrypt(const QByteArray& plain)
{
    if (keyBytes.isEmpty()) {
        DEBUG_TRACE("No key set.\n");
        lastError = NoKeySet;
        return QByteArray();
    }
    QByteArray data = plain;
    char flags = 0;
    // Mode 0 keeps the packed form only when it is smaller. qCompress adds a 4-byte length header,
    // so short texts usually stay raw.
    if (compressionMode == 1 || compressionMode == 0) {
        const QByteArray packed = qCompress(data, 9);
        if (compressionMode == 1 || packed.size() < data.size()) {
            data = packed;
            flags |= Compressed;
        }
    }
    // The checksum or hash covers the data after compression, so Decrypt can check it before
    // inflating.
    QByteArray integrity;
    if (protectionMode == 1) {
        integrity = ChecksumBytes(data);
        flags |= Checksum;
    } else if (protectionMode == 2) {
        integrity = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
        flags |= Hash;
    }

    QByteArray chain;
    chain.reserve(1 + integrity.size() + data.size());
    chain += char(NextRandomByte());
    chain += integrity;
    chain += data;
    // Output byte = input ^ key byte ^ previous output byte. For chain bytes a and b: out0 = a ^
    // k0, out1 = b ^ k1 ^ out0. The random first byte feeds every later byte, so the same text
    // scrambles differently on each draw.
    char previous = 0;
    for (int i = 0; i < chain.size(); ++i) {
        chain[i] = char(chain[i] ^ keyBytes[i % 8] ^ previous);
        previous = chain[i];
    }

    QByteArray out;
    out.reserve(2 + chain.size());
    out += kVersion;
    out += flags;
    out += chain;
    lastError = NoError;
    return out;
}

QByteArray SettingsScrambler::Decrypt(const QByteArray& scrambled)
{
    if (keyBytes.isEmpty()) {
        DEBUG_TRACE("No key set.\n");
        lastError = NoKeySet;
        return QByteArray();
    }
    // Three bytes is the least a valid string holds: version, flags and the random byte.
    if (scrambled.size() < 3) return QByteArray();
    if (scrambled.at(0) != kVersion) {
        lastError = UnknownVersion;
        DEBUG_TRACE("Invalid version or not a cyphertext.\n");
        return QByteArray();
    }
    const char flags = scrambled.at(1);
    QByteArray data = scrambled.mid(2);
    // Unchaining uses the previous scrambled byte, not the recovered one: b = out1 ^ k1 ^ out0.
    char previous = 0;
    for (int i = 0; i < data.size(); ++i) {
        const char current = data.at(i);
        data[i] = char(current ^ keyBytes[i % 8] ^ previous);
        previous = current;
    }
    data.remove(0, 1);  // the random byte

    bool intact = true;
    // When both flags are set, Checksum is the one checked. A body too short to hold the stored
    // value counts as damaged.
    if (flags & Checksum) {
        if (data.size() >= 2) {
            const QByteArray stored = data.left(2);
            data.remove(0, 2);
            intact = stored == ChecksumBytes(data);
        } else {
            intact = false;
        }
    } else if (flags & Hash) {
        if (data.size() >= kHashSize) {
            const QByteArray stored = data.left(kHashSize);
            data.remove(0, kHashSize);
            intact = stored == QCryptographicHash::hash(data, QCryptographicHash::Sha1);
        } else {
            intact = false;
        }
    }
    if (!intact) {
        lastError = IntegrityFailed;
        return QByteArray();
    }
    // The limit is 1032 bytes per compressed byte plus 64. For example, a 100-byte body may claim
    // at most 103264 bytes.
    if (flags & Compressed) {
        // The length header is read before inflating: a forged one must not
        // make qUncompress allocate without bound.
        if (data.size() < 4 || qint64(qFromBigEndian<quint32>(data.constData())) > kMaxInflation * data.size() + 64) {
            lastError = IntegrityFailed;
            return QByteArray();
        }
        data = qUncompress(data);
    }
    lastError = NoError;
    return data;
}

QString SettingsScrambler::EncryptToString(const QString& text)
{
    return QString::fromLatin1(Encrypt(text.toUtf8()).toBase64());
}

QString SettingsScrambler::DecryptToString(const QString& text)
{
    return QString::fromUtf8(Decrypt(QByteArray::fromBase64(text.toLatin1())));
}

quint64 ScramblerKeySetting()
{
    const QVariant stored = ProgramSettings().value(QStringLiteral("options/scramblerKey"));
    if (!stored.isValid()) return kDefaultScramblerKey;
    bool ok = false;
    quint64 value = 0;
    // Text is trimmed and parsed with base 0, so "0x" selects hexadecimal. Other variant types
    // convert directly.
    if (stored.userType() == QMetaType::QString || stored.userType() == QMetaType::QByteArray)
        value = stored.toString().trimmed().toULongLong(&ok, 0);
    else
        value = stored.toULongLong(&ok);
    if (!ok) {
        DEBUG_TRACE("options/scramblerKey unreadable, the built-in key is used\n");
        return kDefaultScramblerKey;
    }
    return value;
}
