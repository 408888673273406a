#include "Preferences/SettingsFile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSaveFile>
#include <QSettings>
#include <QTextCodec>

#include "Preferences/Options.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

namespace {

// A settings file of the program holds a few kilobytes; Qt reads the whole
// file into memory.
const qint64 kMaxFileBytes = 16 << 20;
// Lists and maps inside lists: the program stores none.
const int kMaxDepth = 8;
const int kMaxTypeName = 64;
// The damaged keys named in the message.
const int kMaxNamedKeys = 5;

// ------------------------------------------------------------ the ini text as Qt splits it

enum { kSpace = 1, kSpecial = 2 };

int Traits(char c)
{
    switch (c) {
    case '\t':
    case ' ':
        return kSpace;
    case '\n':
    case '\r':
        return kSpace | kSpecial;
    case '"':
    case ';':
    case '=':
    case '\\':
        return kSpecial;
    default:
        return 0;
    }
}

struct Line {
    int start = 0;
    int length = 0;
    int equals = -1;  // position of the "=" outside quotes; -1 none
};

// The next logical line from pos, as Qt's ini reader takes it: leading blanks
// skipped, comment lines (";" first) skipped, a line ends at a line break or
// ";" outside quotes, a backslash takes the next character (line breaks too).
bool NextLine(const QByteArray& data, int& pos, Line& line)
{
    const int n = data.size();
    bool inQuotes = false;
    line.equals = -1;
    int start = pos;
    while (start < n && (Traits(data.at(start)) & kSpace)) ++start;
    int i = start;
    bool done = false;
    while (i < n && !done) {
        char ch = data.at(i);
        while (!(Traits(ch) & kSpecial)) {
            if (++i == n) break;
            ch = data.at(i);
        }
        if (i == n) break;
        ++i;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1) line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                done = true;
            }
        } else if (ch == '\\') {
            if (i < n) {
                const char c = data.at(i++);
                if (i < n) {
                    const char c2 = data.at(i);
                    if ((c == '\n' && c2 == '\r') || (c == '\r' && c2 == '\n')) ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else {  // ';'
            if (i == start + 1) {
                while (i < n && data.at(i) != '\n' && data.at(i) != '\r') ++i;
                while (i < n && (Traits(data.at(i)) & kSpace)) ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                done = true;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// A key or section name: "\" is "/", "%XX" and "%UXXXX" are characters.
QString UnescapedKey(const QByteArray& data, int from, int to)
{
    QString result;
    int i = from;
    while (i < to) {
        const int ch = uchar(data.at(i));
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (data.at(i + 1) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const int code = first + digits > to ? 0 : data.mid(first, digits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A value as Qt unescapes it: one text, or a list when a comma stands outside
// quotes.  Runs of plain bytes are Latin-1, or UTF-8 after a byte-order mark.
struct Value {
    QString text;
    QStringList list;
    bool isList = false;
};

void ChopTrailingSpaces(QString& s, int limit)
{
    int n = s.size();
    while (n > limit && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t'))) --n;
    s.truncate(n);
}

Value UnescapedValue(const QByteArray& data, int from, int to, bool utf8)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    Value v;
    QString& s = v.text;
    QTextCodec* codec = utf8 ? QTextCodec::codecForName("UTF-8") : nullptr;
    bool inQuotes = false;
    bool quoted = false;
    // A value that ends inside an escape keeps its trailing blanks.
    bool keepTrailing = false;
    int i = from;
    auto skipSpaces = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t')) ++i;
    };
    skipSpaces();
    int chopLimit = s.size();
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to) {
                keepTrailing = true;
                break;
            }
            const char e = data.at(i++);
            bool simple = false;
            for (const auto& pair : escapes) {
                if (e == pair[0]) {
                    s += QLatin1Char(pair[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                chopLimit = s.size();
                continue;
            }
            const auto hexDigit = [](char h) {
                return (h >= '0' && h <= '9') || (h >= 'A' && h <= 'F') || (h >= 'a' && h <= 'f');
            };
            if (e == 'x' && i >= to) {
                keepTrailing = true;
                break;
            }
            if (e == 'x' && hexDigit(data.at(i))) {
                uint code = 0;
                while (i < to && hexDigit(data.at(i))) {
                    const char h = data.at(i++);
                    code = (code << 4) + uint(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                }
                s += QChar(ushort(code));
                if (i >= to) keepTrailing = true;
            } else if (e >= '0' && e <= '7') {
                uint code = uint(e - '0');
                while (i < to && data.at(i) >= '0' && data.at(i) <= '7') code = (code << 3) + uint(data.at(i++) - '0');
                s += QChar(ushort(code));
                if (i >= to) keepTrailing = true;
            } else if (e == 'x') {
                // "\x" with no digit: nothing
            } else if (e == '\n' || e == '\r') {
                if (i < to) {
                    const char e2 = data.at(i);
                    if ((e2 == '\n' || e2 == '\r') && e2 != e) ++i;
                }
            }
            chopLimit = s.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = s.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) ChopTrailingSpaces(s, chopLimit);
            v.isList = true;
            v.list.append(s);
            s.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            int j = i + 1;
            while (j < to) {
                const char d = data.at(j);
                if (d == '\\' || d == '"' || d == ',') break;
                ++j;
            }
            if (codec)
                s += codec->toUnicode(data.constData() + i, j - i);
            else
                s += QString::fromLatin1(data.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted && !keepTrailing) ChopTrailingSpaces(s, chopLimit);
    if (v.isList) v.list.append(s);
    return v;
}

// ------------------------------------------------------------ stored variants

// Our records, by the names their variants carry (type and alias names).
bool OwnRecordName(const QByteArray& name)
{
    return name == "DOptions" || name == "opt" || name == "sopt" || name == "PgOptions" || name == "pg";
}

// Walks a variant as Qt would read it from a settings value (stream version
// 4.0), without making any of Qt's objects: every count and length must fit
// in the bytes that remain.  The walk must take exactly the bytes Qt takes,
// item by item, or a count it never looked at is one Qt reads; whatever it
// cannot follow step for step is damaged.
class VariantWalk {
public:
    explicit VariantWalk(const QByteArray& bytes) : m_bytes(bytes) {}

    bool Variant(int depth)
    {
        if (depth > kMaxDepth) return false;
        quint32 type = 0;
        if (!U32(type)) return false;
        // The 4.0 stream's type numbers, as Qt maps them to its own.
        if (type == 127)
            type = QMetaType::User;
        else if (type >= 128 && type != quint32(QMetaType::User))
            type -= 97;
        else if (type == 75)
            type = QMetaType::QSizePolicy;
        else if (type > 75 && type <= 86)
            type -= 1;
        if (type == quint32(QMetaType::User)) return Record(depth);
        return Item(type, depth);
    }
    // The record's type name when the variant is one of our records.
    const QByteArray& RecordName() const { return m_recordName; }

private:
    qint64 Left() const { return m_bytes.size() - m_pos; }
    bool Skip(qint64 n)
    {
        if (n < 0 || n > Left()) return false;
        m_pos += int(n);
        return true;
    }
    bool U32(quint32& v)
    {
        if (Left() < 4) return false;
        const uchar* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + m_pos;
        v = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        m_pos += 4;
        return true;
    }
    // A string: its byte count, even, or all ones for the null string.
    bool String()
    {
        quint32 n = 0;
        if (!U32(n)) return false;
        if (n == 0xffffffffu) return true;
        return n % 2 == 0 && Skip(n);
    }
    bool Bytes()
    {
        quint32 n = 0;
        if (!U32(n)) return false;
        return n == 0xffffffffu || Skip(n);
    }
    // A count of items of at least itemBytes each.
    bool Count(quint32& n, qint64 itemBytes)
    {
        return U32(n) && qint64(n) * itemBytes <= Left();
    }
    bool Item(quint32 type, int depth)
    {
        quint32 n = 0;
        switch (type) {
        case QMetaType::UnknownType:
            // An invalid value: a 4.0 stream holds a string after it, and
            // Qt reads that string whatever it holds.
            return String();
        case QMetaType::Bool:
            return Skip(1);
        case QMetaType::Int:
        case QMetaType::UInt:
            return Skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return Skip(8);
        case QMetaType::QString:
            return String();
        case QMetaType::QByteArray:
            return Bytes();
        case QMetaType::QStringList:
            if (!Count(n, 4)) return false;
            for (quint32 k = 0; k < n; ++k)
                if (!String()) return false;
            return true;
        case QMetaType::QVariantList:
            if (!Count(n, 4)) return false;
            for (quint32 k = 0; k < n; ++k)
                if (!Variant(depth + 1)) return false;
            return true;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            if (!Count(n, 8)) return false;
            for (quint32 k = 0; k < n; ++k)
                if (!String() || !Variant(depth + 1)) return false;
            return true;
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return Skip(8);
        case QMetaType::QRect:
            return Skip(16);
        default:
            // Every other type, Qt's and registered ones alike: the program
            // stores none of them, and some of Qt's crash on damaged bytes.
            return false;
        }
    }
    // One of our records, read whole by its own bounded reader.
    bool Record(int depth)
    {
        quint32 n = 0;
        if (!U32(n) || n == 0xffffffffu || n > quint32(kMaxTypeName) || qint64(n) > Left()) return false;
        const QByteArray name(m_bytes.constData() + m_pos, int(qstrnlen(m_bytes.constData() + m_pos, n)));
        m_pos += int(n);
        if (!OwnRecordName(name)) return false;
        if (depth == 0) m_recordName = name;
        const int id = QMetaType::type(name.constData());
        if (id == QMetaType::UnknownType) return false;
        QByteArray rest = m_bytes.mid(m_pos);
        QDataStream s(&rest, QIODevice::ReadOnly);
        s.setVersion(QDataStream::Qt_4_0);
        void* record = QMetaType::create(id);
        const bool read = QMetaType::load(s, id, record) && s.status() == QDataStream::Ok;
        QMetaType::destroy(id, record);
        m_pos = m_bytes.size();
        return read;
    }

    const QByteArray& m_bytes;
    int m_pos = 0;
    QByteArray m_recordName;
};

// A value Qt would decode as a stored variant, and that fails the walk.
bool TextDamaged(const QString& s)
{
    if (!s.startsWith(QLatin1Char('@')) || !s.endsWith(QLatin1Char(')'))) return false;
    if (s.startsWith(QLatin1String("@Variant("))) return !SettingsVariantSafe(s.mid(9).toLatin1());
    // Dates in their own stream form: the program stores none.
    return s.startsWith(QLatin1String("@DateTime("));
}

// The keys the program keeps its records under: anything but that record
// there is as unreadable as a damaged one.
bool WrongRecord(const QString& key, const Value& v)
{
    static const struct {
        const char* key;
        const char* names[2];  // type name and alias
    } records[] = {{"options/opt", {"DOptions", "DOptions"}},
                   {"options/sopt", {"opt", "sopt"}},
                   {"options/pg", {"PgOptions", "pg"}}};
    for (const auto& r : records) {
        if (key != QLatin1String(r.key)) continue;
        if (v.isList || !v.text.startsWith(QLatin1String("@Variant(")) || !v.text.endsWith(QLatin1Char(')')))
            return true;
        const QByteArray bytes = v.text.mid(9).toLatin1();
        VariantWalk walk(bytes);
        walk.Variant(0);
        return walk.RecordName() != r.names[0] && walk.RecordName() != r.names[1];
    }
    return false;
}

bool ValueDamaged(const Value& v)
{
    if (!v.isList) return TextDamaged(v.text);
    for (const QString& s : v.list)
        if (TextDamaged(s)) return true;
    return false;
}

bool PreferenceKey(const QString& key)
{
    static const char* const topLevel[] = {"recentFileList", "splash", "blackandwhite", "pg", "options"};
    for (const char* name : topLevel)
        if (key == QLatin1String(name)) return true;
    return key.startsWith(QLatin1String("options/"));
}

// The lines to take out of the file, as byte ranges, and the damaged keys.
struct Scan {
    QList<QPair<int, int>> cut;
    QStringList damaged;
};

Scan ScanText(const QByteArray& data, SettingsDrop drop)
{
    Scan scan;
    // After a byte-order mark Qt reads values as UTF-8 and looks for section
    // names behind the mark, but keys before the first section keep it.
    const bool utf8 = data.startsWith("\xef\xbb\xbf");
    int pos = utf8 ? 3 : 0;
    bool first = true;
    QString section;  // "" or "name/"
    Line line;
    while (NextLine(data, pos, line)) {
        const bool firstLine = first;
        first = false;
        if (data.at(line.start) == '[') {
            const int close = data.indexOf(']', line.start);
            const int end = close == -1 || close >= line.start + line.length ? line.start + line.length : close;
            const QByteArray name = data.mid(line.start + 1, end - line.start - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = UnescapedKey(name, 0, name.size()) + QLatin1Char('/');
            continue;
        }
        if (line.equals == -1) continue;
        int keyEnd = line.equals;
        while (keyEnd > line.start && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t')) --keyEnd;
        int keyStart = line.start;
        const QByteArray lead = data.mid(3, line.start - 3);
        if (utf8 && firstLine && !lead.contains('\n') && !lead.contains('\r')) keyStart = 0;
        const QString key = section + UnescapedKey(data, keyStart, keyEnd);
        if (drop == SettingsDrop::Preferences && PreferenceKey(key)) {
            scan.cut.append({line.start, line.length});
            continue;
        }
        const Value value = UnescapedValue(data, line.equals + 1, line.start + line.length, utf8);
        if (ValueDamaged(value) || WrongRecord(key, value)) {
            scan.cut.append({line.start, line.length});
            scan.damaged.append(key);
        }
    }
    return scan;
}

QByteArray WithoutCuts(const QByteArray& data, const QList<QPair<int, int>>& cuts)
{
    QByteArray out;
    out.reserve(data.size());
    int from = 0;
    for (const auto& cut : cuts) {
        out.append(data.constData() + from, cut.first - from);
        from = cut.first + cut.second;
    }
    out.append(data.constData() + from, data.size() - from);
    return out;
}

// A free name beside the file for its damaged copy.
QString AsideName(const QString& path)
{
    const QString base = path + QStringLiteral(".damaged");
    if (!QFileInfo::exists(base)) return base;
    for (int k = 2; k < 1000; ++k) {
        const QString name = base + QLatin1Char('.') + QString::number(k);
        if (!QFileInfo::exists(name)) return name;
    }
    return base + QStringLiteral(".last");
}

SettingsCheck SetAside(const QString& path, SettingsCheck check)
{
    check.outcome = SettingsCheck::SetAside;
    check.keptAs = AsideName(path);
    QFile::remove(check.keptAs);
    if (!QFile::rename(path, check.keptAs)) {
        // Not even renamed: the store must not read it.
        check.keptAs.clear();
        if (!QFile::remove(path)) DEBUG_TRACE("damaged settings file %s left in place\n", qPrintable(path));
    }
    DEBUG_TRACE("settings file %s set aside as %s\n", qPrintable(path), qPrintable(check.keptAs));
    return check;
}

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

struct Stamp {
    QString path;
    qint64 size = -1;
    qint64 modified = 0;
    bool operator==(const Stamp& o) const { return path == o.path && size == o.size && modified == o.modified; }
};

Stamp StampOf(const QString& path)
{
    const QFileInfo info(path);
    Stamp s;
    s.path = path;
    if (info.exists()) {
        s.size = info.size();
        s.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return s;
}

Stamp& LastChecked()
{
    static Stamp s;
    return s;
}

QString StorePath()
{
    // Making the object reads the file's text only: Qt decodes a section when
    // one of its keys is first used.
    const ProgramSettings settings;
    return settings.fileName();
}

}  // namespace

ProgramSettings::ProgramSettings()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                QCoreApplication::applicationName())
{
    setFallbacksEnabled(false);
}

bool SettingsVariantSafe(const QByteArray& bytes)
{
    VariantWalk walk(bytes);
    return walk.Variant(0);
}

SettingsCheck SettingsFileCheck(const QString& path, SettingsDrop drop)
{
    SettingsCheck check;
    QFile file(path);
    if (!file.exists()) return check;
    if (file.size() > kMaxFileBytes) return SetAside(path, check);
    // A file Qt cannot open either is no danger.
    if (!file.open(QIODevice::ReadOnly)) return check;
    const QByteArray data = file.read(kMaxFileBytes + 1);
    file.close();
    if (data.size() > kMaxFileBytes) return SetAside(path, check);

    const Scan scan = ScanText(data, drop);
    if (scan.cut.isEmpty()) return check;
    check.damagedKeys = scan.damaged;
    for (const QString& key : scan.damaged) DEBUG_TRACE("stored setting \"%s\" damaged, taken out\n", qPrintable(key));
    const QByteArray repaired = WithoutCuts(data, scan.cut);
    // What is left must pass on its own, else nothing of it is trusted.
    if (!ScanText(repaired, SettingsDrop::Nothing).cut.isEmpty()) return SetAside(path, check);
    if (!scan.damaged.isEmpty()) {
        check.outcome = SettingsCheck::Repaired;
        check.keptAs = AsideName(path);
        if (!QFile::copy(path, check.keptAs)) {
            DEBUG_TRACE("no copy of the damaged settings file %s kept\n", qPrintable(path));
            check.keptAs.clear();
        }
    }
    if (!WriteWhole(path, repaired)) return SetAside(path, check);
    return check;
}

SettingsCheck SettingsStoreCheck(SettingsDrop drop)
{
    OptionsRegisterTypes();
    const QString path = StorePath();
    const SettingsCheck check = SettingsFileCheck(path, drop);
    LastChecked() = StampOf(path);
    return check;
}

void SettingsStoreGuard()
{
    const QString path = StorePath();
    if (StampOf(path) == LastChecked()) return;
    const SettingsCheck check = SettingsStoreCheck();
    if (check.Damaged()) MainMessage(SettingsCheckMessage(check));
}

QString SettingsCheckMessage(const SettingsCheck& check)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("", text); };
    switch (check.outcome) {
    case SettingsCheck::Clean:
        return QString();
    case SettingsCheck::SetAside:
        if (check.keptAs.isEmpty())
            return tr("The stored preferences could not be read and were reset to their defaults.");
        return tr("The stored preferences could not be read: the settings file was set aside as\n%1\nand the "
                  "defaults are used.")
            .arg(check.keptAs);
    case SettingsCheck::Repaired:
        break;
    }
    QStringList named = check.damagedKeys.mid(0, kMaxNamedKeys);
    if (check.damagedKeys.size() > kMaxNamedKeys) named << QStringLiteral("...");
    QString text = tr("Some stored preferences could not be read and were reset to their defaults: %1.")
                       .arg(named.join(QStringLiteral(", ")));
    if (!check.keptAs.isEmpty())
        text += QLatin1Char('\n') + tr("The settings file as it was is kept as\n%1").arg(check.keptAs);
    return text;
}
