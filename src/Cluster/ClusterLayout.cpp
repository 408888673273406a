#include "Cluster/ClusterLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/SceneLimits.h"
#include "Cluster/ClusterState.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "platform/SaveFile.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"

namespace {

QByteArray TraceText(const QString& text) { return text.toLocal8Bit(); }

// The group whose grid a record describes.
const ClusterClass* Cells(const ClusterClass* g) { return g->isSuper ? g->innerGroup : g; }

bool Saved(const ClusterClass* g)
{
    if (!g || g->memberCount < 0) return false;
    if (!g->isSuper) return g->memberCount > 0;
    return g->memberCount >= 1 || (g->innerGroup && g->innerGroup->memberCount > 0);
}

QByteArray Real(float v) { return QByteArray::number(double(v), 'g', 6); }

// A slot table is stored as each slot's object number in the saved file
// (LogNumbering, as the journal's) plus 1, 0 for a free slot.  The record
// holds it as 16-bit little-endian values, compressed as qCompress does and
// Base64-encoded; when a number does not fit 16 bits, the line after that
// text, empty otherwise, holds the marker and the same table in 32-bit
// values.  Readers before the marker drop that line and read the low 16
// bits, as they always did.
const QByteArray kWideOrderMarker = QByteArrayLiteral("SLOTS32 ");
// A stored number beyond the objects any set holds.
constexpr int kNoObjectNumber = std::numeric_limits<int>::max() / 2;

std::vector<quint32> StoredOrder(const ClusterClass* cells, const LogNumbering& numbering)
{
    std::vector<quint32> values(cells->slotObject.size());
    for (size_t s = 0; s < values.size(); ++s) {
        const int obj = cells->slotObject[s];
        values[s] = quint32((obj < 0 ? -1 : numbering.FileNumber(obj)) + 1);
    }
    return values;
}

// The low `width` bytes of each value, little-endian, compressed and
// Base64-encoded.
QByteArray PackOrder(const std::vector<quint32>& values, int width)
{
    QByteArray raw(int(values.size()) * width, '\0');
    for (size_t s = 0; s < values.size(); ++s)
        for (int b = 0; b < width; ++b) raw[int(s) * width + b] = char((values[s] >> (8 * b)) & 0xFF);
    return qCompress(raw).toBase64();
}

// What follows "lastSlot columns" on the grid line of a record with a slot
// table: the text's length plus 1, the text and the line after it.
QByteArray OrderLines(const std::vector<quint32>& values)
{
    const QByteArray text = PackOrder(values, 2);
    const bool wide = std::any_of(values.begin(), values.end(), [](quint32 v) { return v > 0xFFFFu; });
    return ' ' + QByteArray::number(text.size() + 1) + '\n' + text + '\n' +
           (wide ? kWideOrderMarker + PackOrder(values, 4) : QByteArray()) + '\n';
}

QByteArray RecordText(const ClusterClass* g, const LogNumbering& numbering)
{
    QByteArray out = ClusterLayoutKey(g).toLatin1() + '\n';
    const Vec3f& p = g->animating ? g->animTo : g->position;
    const float* c = g->done ? g->savedColour : g->colour;
    out += Real(p.x) + ' ' + Real(p.y) + ' ' + Real(p.z) + ' ' + Real(g->depthOffset);
    for (int k = 0; k < 4; ++k) out += ' ' + Real(c[k]);
    out += ' ' + QByteArray::number(g->done) + ' ' + QByteArray::number(g->hidden ? 1 : 0) + ' ' +
           QByteArray::number(g->fixed ? 1 : 0) + '\n';
    const ClusterClass* cells = Cells(g);
    if (!cells) {
        out += "0 1 0\n";
        return out;
    }
    out += QByteArray::number(cells->lastSlot) + ' ' + QByteArray::number(cells->columns);
    if (cells->memberCount < 3) return out + " 0\n";
    return out + OrderLines(StoredOrder(cells, numbering));
}

// ---------------------------------------------------------------- reading

struct LayoutRecord {
    size_t nameFrom = 0;  // the full name the key stands for, in LayoutRecords::names
    int nameSize = 0;
    uint nameHash = 0;
    bool super = false;
    Vec3f pos;
    float depth = 0;
    float colour[4] = {1, 1, 1, 1};
    int done = 0;
    bool hidden = false;
    bool fixed = false;
    int lastSlot = 0;
    int columns = 1;
    size_t orderFrom = 0;  // the slot table's stored values in LayoutRecords::orders;
    int orderSize = 0;     // none when absent or unreadable
};

// The records of a file with their names and slot tables in two shared
// buffers, and an index from kind and name to the first record of each: a
// file of many groups costs a few allocations, not several per record.
class LayoutRecords {
public:
    std::vector<LayoutRecord> list;
    std::vector<QChar> names;
    std::vector<quint32> orders;

    QStringView Name(const LayoutRecord& r) const { return QStringView(names.data() + r.nameFrom, r.nameSize); }
    const quint32* Order(const LayoutRecord& r) const { return orders.data() + r.orderFrom; }

    // Open addressing over (hash, record) pairs, a power of two at least
    // twice the records; the first record of a kind and name is kept.
    void BuildIndex()
    {
        size_t size = 16;
        while (size < 2 * list.size()) size *= 2;
        m_slots.assign(size, Slot{0, -1});
        for (size_t k = 0; k < list.size(); ++k) {
            const LayoutRecord& r = list[k];
            const uint hash = KindHash(r.nameHash, r.super);
            size_t at = hash & (size - 1);
            for (; m_slots[at].record >= 0; at = (at + 1) & (size - 1))
                if (Same(m_slots[at], hash, r.super, Name(r))) break;
            if (m_slots[at].record < 0) m_slots[at] = Slot{hash, int(k)};
        }
    }
    const LayoutRecord* Find(QStringView name, bool super) const
    {
        if (m_slots.empty()) return nullptr;
        const size_t mask = m_slots.size() - 1;
        const uint hash = KindHash(qHash(name), super);
        for (size_t at = hash & mask; m_slots[at].record >= 0; at = (at + 1) & mask)
            if (Same(m_slots[at], hash, super, name)) return &list[size_t(m_slots[at].record)];
        return nullptr;
    }

private:
    struct Slot {
        uint hash;
        int record;  // -1 free
    };
    static uint KindHash(uint nameHash, bool super) { return super ? nameHash ^ 0x9e3779b9u : nameHash; }
    bool Same(const Slot& slot, uint hash, bool super, QStringView name) const
    {
        const LayoutRecord& r = list[size_t(slot.record)];
        return slot.hash == hash && r.super == super && Name(r) == name;
    }
    std::vector<Slot> m_slots;
};

const qint64 kMaxKeyLine = 1 << 20;

// One line without its end; false at the end of the input.  A line longer
// than the limit comes back cut and flagged (the rest of it is skipped).
bool ReadLine(QIODevice& in, qint64 limit, QByteArray& line, bool& tooLong)
{
    tooLong = false;
    line.resize(0);
    char chunk[4096];
    bool any = false;
    for (;;) {
        const qint64 n = in.readLine(chunk, sizeof chunk);
        if (n <= 0) break;
        any = true;
        const bool end = chunk[n - 1] == '\n';
        if (line.size() + n - (end ? 1 : 0) > limit)
            tooLong = true;
        else
            line.append(chunk, int(end ? n - 1 : n));
        if (end) break;
    }
    if (line.endsWith('\r')) line.chop(1);
    return any;
}

// The compressed slot table (a zlib stream), inflated to at most limit bytes
// at the end of out; false, with out as it was, when it is corrupt, cut short
// or larger.  One inflater serves every record.
bool Inflate(const char* data, int size, int limit, std::vector<char>& out)
{
    static z_stream stream{};
    static bool ready = false;
    if (!ready) {
        if (inflateInit(&stream) != Z_OK) return false;
        ready = true;
    } else if (inflateReset(&stream) != Z_OK) {
        return false;
    }
    const size_t from = out.size();
    out.resize(from + size_t(limit) + 1);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + from);
    stream.avail_out = uInt(limit) + 1;
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(whole ? out.size() - stream.avail_out : from);
    return whole;
}

// The most bytes a slot-order text of `width`-byte values may stand for,
// and the longest Base64 text that can hold them (compressBound).
qint64 OrderBytesLimit(qint64 lastSlot, int width) { return width * (lastSlot + 1) + 16; }
qint64 OrderTextLimit(qint64 lastSlot, int width)
{
    const qint64 raw = OrderBytesLimit(lastSlot, width);
    return 4 * ((raw + raw / 1000 + 64) / 3 + 1) + 16;
}

// Appends the values a slot-order text of `width`-byte values stands for to
// out; their count, 0 when the text is unreadable.
int DecodeSlotOrder(const QByteArray& text, qint64 lastSlot, int width, std::vector<quint32>& out)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& packed = *decoded;
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || packed.size() < 4) return 0;
    const quint32 declared = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16 |
                             quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
    // Checked before inflating: a length header may claim gigabytes.
    if (declared > OrderBytesLimit(lastSlot, width)) return 0;
    static std::vector<char> raw;
    raw.clear();
    if (!Inflate(packed.constData() + 4, packed.size() - 4, int(declared), raw)) return 0;
    const size_t count = raw.size() / size_t(width);
    const uchar* bytes = reinterpret_cast<const uchar*>(raw.data());
    for (size_t k = 0; k < count; ++k) {
        quint32 v = 0;
        for (int b = width - 1; b >= 0; --b) v = v << 8 | bytes[k * size_t(width) + size_t(b)];
        out.push_back(v);
    }
    return int(count);
}

// The line after a slot-order text: when it holds the 32-bit table of the
// same slots, its values replace the `count` values at the end of out.
// Anything else there is dropped, as older readers drop the line.
void TakeWideOrder(const QByteArray& after, qint64 lastSlot, int count, std::vector<quint32>& out)
{
    if (count <= 0 || !after.startsWith(kWideOrderMarker)) return;
    static std::vector<quint32> wide;
    wide.clear();
    const size_t from = out.size() - size_t(count);
    bool same = DecodeSlotOrder(after.mid(kWideOrderMarker.size()), lastSlot, 4, wide) == count;
    for (int k = 0; same && k < count; ++k) same = (wide[size_t(k)] & 0xFFFFu) == out[from + size_t(k)];
    if (!same) {
        DEBUG_TRACE("ClusterRestoreLayout: the wide slot order does not match its table\n");
        return;
    }
    std::copy(wide.begin(), wide.end(), out.begin() + long(from));
}

// Appends the UTF-8 text the percent-encoded bytes from `from` on stand for
// to out (the bytes are decoded in place); its length.
int AppendPercentDecoded(QByteArray& bytes, int from, std::vector<QChar>& out)
{
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    char* data = bytes.data();
    int end = from;
    bool ascii = true;
    for (int i = from; i < bytes.size(); ++i) {
        if (data[i] == '%' && i + 2 < bytes.size() && hex(data[i + 1]) >= 0 && hex(data[i + 2]) >= 0) {
            data[end] = char(hex(data[i + 1]) * 16 + hex(data[i + 2]));
            i += 2;
        } else {
            data[end] = data[i];
        }
        ascii = ascii && uchar(data[end]) < 0x80;
        ++end;
    }
    if (ascii) {
        out.insert(out.end(), data + from, data + end);
        return end - from;
    }
    const QString text = QString::fromUtf8(data + from, end - from);
    out.insert(out.end(), text.constBegin(), text.constEnd());
    return text.size();
}

// Refused: a whole record holding a number beyond what a scene holds; the
// reading goes on with the next record.
enum class ReadResult { Record, Refused, End, Damaged };

// The blank-separated numbers of one line, parsed in the C locale without
// copying: false unless there are exactly `count` of them.
template <class T>
bool Numbers(const QByteArray& line, T* out, int count)
{
    const char* p = line.constData();
    const char* end = p + line.size();
    int k = 0;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) break;
        if (k == count) return false;
        const char* word = p;
        while (p < end && *p != ' ' && *p != '\t') ++p;
        const auto result = std::from_chars(word, p, out[k++]);
        if (result.ec != std::errc() || result.ptr != p) return false;
    }
    return k == count;
}

// A number of a record as the float that keeps it: false when it is beyond
// what a float holds (or not a number) or, as a float, outside [low, high].
bool SceneFloat(double v, float low, float high, float& out)
{
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return false;
    out = float(v);
    return out >= low && out <= high;
}

// A grid the set can fill: at most four slots per object (and a few), and
// no more columns than slots.
bool SceneGrid(qint64 lastSlot, qint64 columns)
{
    return lastSlot >= 0 && lastSlot <= 4 * qint64(std::max(g_objCount, 0)) + 16 && columns >= 1 &&
           columns <= lastSlot + 1;
}

// One record into r, its name and slot table appended to the records'
// buffers.  Anything malformed ends the reading: the records before it are
// kept, the rest of the file is ignored.  A whole record whose position,
// colour or grid lies outside what a scene holds is refused alone.  `line`
// is the caller's buffer.
ReadResult ReadRecord(QIODevice& in, LayoutRecords& records, LayoutRecord& r, QByteArray& line)
{
    bool tooLong = false;
    if (!ReadLine(in, kMaxKeyLine, line, tooLong) || line.isEmpty()) return ReadResult::End;
    if (tooLong) return ReadResult::Damaged;
    // Only a super group's key begins with the marker: a full name begins
    // with the separator, encoded "%5C".
    static const QByteArray marker = g_familyWord.toLatin1();
    r.super = line.startsWith(marker);
    r.nameFrom = records.names.size();
    r.nameSize = AppendPercentDecoded(line, r.super ? marker.size() : 0, records.names);
    r.nameHash = qHash(records.Name(r));

    // x y z w r g b a, then done, hidden and fixed.
    double v[11];
    if (!ReadLine(in, 4096, line, tooLong) || tooLong || !Numbers(line, v, 11)) return ReadResult::Damaged;
    for (int k = 8; k < 11; ++k)
        if (v[k] != std::trunc(v[k])) return ReadResult::Damaged;
    // Checked as the floats that keep them.
    bool inScene = SceneCoordinate(v[0], r.pos.x) && SceneCoordinate(v[1], r.pos.y) &&
                   SceneCoordinate(v[2], r.pos.z) && SceneCoordinate(v[3], r.depth);
    for (int k = 0; k < 4; ++k) inScene = inScene && SceneFloat(v[4 + k], 0, 1, r.colour[k]);
    r.done = v[8] != 0 ? 1 : 0;
    r.hidden = v[9] != 0;
    r.fixed = v[10] != 0;

    // lastSlot, columns and the text length plus 1.
    qint64 grid[3];
    if (!ReadLine(in, 4096, line, tooLong) || tooLong || !Numbers(line, grid, 3)) return ReadResult::Damaged;
    const qint64 lastSlot = grid[0];
    const qint64 columns = grid[1];
    const qint64 n = grid[2];
    if (n < 0) return ReadResult::Damaged;
    r.orderFrom = records.orders.size();
    r.orderSize = 0;
    if (!SceneGrid(lastSlot, columns)) {
        // Its text and the line after it, unread.
        if (n > 0 && !(ReadLine(in, 0, line, tooLong) && ReadLine(in, 0, line, tooLong))) return ReadResult::Damaged;
        return ReadResult::Refused;
    }
    r.lastSlot = int(lastSlot);
    r.columns = int(columns);
    if (n == 0) return inScene ? ReadResult::Record : ReadResult::Refused;

    const qint64 textLimit = OrderTextLimit(lastSlot, 2);
    if (n - 1 > textLimit) return ReadResult::Damaged;
    if (!ReadLine(in, textLimit, line, tooLong)) return ReadResult::Damaged;
    line.truncate(int(n - 1));
    r.orderSize = DecodeSlotOrder(line, lastSlot, 2, records.orders);
    // The line after the text: empty, or the wide table.
    if (!ReadLine(in, kWideOrderMarker.size() + OrderTextLimit(lastSlot, 4), line, tooLong)) return ReadResult::Damaged;
    if (!tooLong) TakeWideOrder(line, lastSlot, r.orderSize, records.orders);
    if (r.orderSize == 0) DEBUG_TRACE("empty clorder\n");
    return inScene ? ReadResult::Record : ReadResult::Refused;
}

// Hidden as the record says, with the members' flags following: a group
// restored from the home groups keeps its flag while a regrouping showed
// every object, and setting an unchanged flag would leave them shown.
void SetHiddenWithMembers(ClusterClass* g, bool hide)
{
    if (g->hidden == hide)
        g->SetHidden(hide, false, false);
    else
        g->SetHidden(hide, false);
}

// The live object a stored slot value stands for (the saved file's object
// number plus 1 turned into the set's own); -1 for a free slot or a number
// of no object.
int LiveObject(quint32 v, const LogNumbering& numbering)
{
    if (v == 0) return -1;
    // A number beyond any set's objects stays one, whatever the numbering.
    const int number = v - 1 > quint32(kNoObjectNumber) ? kNoObjectNumber : int(v - 1);
    return numbering.Identity() ? number : numbering.LiveObject(number);
}

std::vector<int> LiveOrder(const quint32* values, int count, const LogNumbering& numbering)
{
    std::vector<int> out(size_t(std::max(count, 0)));
    for (size_t j = 0; j < out.size(); ++j) out[j] = LiveObject(values[j], numbering);
    return out;
}

void ApplyRecord(ClusterClass* g, const LayoutRecord& r, const std::vector<int>& order)
{
    ClusterClass* inner = g->innerGroup;
    g->fixed = false;
    if (inner) inner->fixed = false;

    std::copy(r.colour, r.colour + 4, g->colour);
    std::copy(r.colour, r.colour + 4, g->savedColour);
    g->done = r.done;
    if (r.done) std::copy(g_doneColour, g_doneColour + 4, g->colour);
    if (g->isSuper) {
        // A visible super group is fitted around what it holds afterwards;
        // one holding only objects of its own is never fitted.
        if (r.hidden || g->subGroups.empty()) g->position = r.pos;
        if (inner) {
            inner->done = r.done;
            std::copy(g->colour, g->colour + 4, inner->colour);
            std::copy(g->savedColour, g->savedColour + 4, inner->savedColour);
            inner->position = Vec3f(r.pos.x - 0.5f * g->cellWidth, r.pos.y - 0.5f * g->cellHeight,
                                    r.pos.z + (inner->depthOffset - g->depthOffset) * g_camera.depthUnit);
        }
        if (g->parent) g->parent->MarkChangedUp();
        g->hidden = r.hidden;
        if (inner) SetHiddenWithMembers(inner, r.hidden);
    } else {
        if (g->parent || r.fixed)
            g->Place(r.pos, false, true);
        else
            g->AnimateStart(g->position, r.pos, false);
        // Members' hidden and selected flags follow.
        SetHiddenWithMembers(g, r.hidden);
    }
    if (r.lastSlot > 0 && r.columns > 0) g->SetGrid(r.lastSlot, r.columns);
    g->ReplayMoves(order);
    g->SetGrid(r.lastSlot, r.columns);
    g->fixed = r.fixed;
    if (inner) inner->fixed = r.fixed;
}

// The most of a layout file read, and of a layout the journal carries:
// generous for any set, yet bounded.
qint64 LayoutLimit()
{
    return std::min((qint64(64) << 20) + 256 * qint64(std::max(g_objCount, 0)), qint64(1) << 30);
}

// Applies the records of a layout text to the groups whose keys match (the
// records up to the first damaged one); no undo command, no journal record.
void ApplyLayoutText(const QByteArray& text)
{
    UndoRecordingOff();
    QBuffer in;
    in.setData(text);
    in.open(QIODevice::ReadOnly);
    LayoutRecords records;
    // A record takes 40 bytes at least.
    records.list.reserve(size_t(std::min<qint64>(text.size() / 40, 1 << 20)));
    QByteArray line;
    line.reserve(256);
    for (int read = 0;; ++read) {
        LayoutRecord r;
        const size_t names = records.names.size();
        const size_t orders = records.orders.size();
        const ReadResult result = ReadRecord(in, records, r, line);
        if (result != ReadResult::Record) {
            records.names.resize(names);
            records.orders.resize(orders);
        }
        if (result == ReadResult::Damaged) DEBUG_TRACE("ClusterRestoreLayout: damaged record %d\n", read);
        if (result == ReadResult::Refused) DEBUG_TRACE("ClusterRestoreLayout: record %d beyond the scene\n", read);
        if (result == ReadResult::End || result == ReadResult::Damaged) break;
        if (result == ReadResult::Record) records.list.push_back(r);
    }
    records.BuildIndex();

    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id)
        if (ClusterClass* g = (*g_clusters)[size_t(id)]) g->AnimateStop();
    // Loading writes no journal record, also where a group's state change
    // would journal its parent.
    const LogNumbering& numbering = LogObjectNumbering();
    const bool suspended = g_logSuspended;
    g_logSuspended = true;
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g || g->memberCount < 0) continue;
        // Keys turn line feeds into blanks.
        const QString name = g->FullName().contains(QLatin1Char('\n'))
                                 ? QString(g->FullName()).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                 : g->FullName();
        if (const LayoutRecord* r = records.Find(name, g->isSuper))
            ApplyRecord(g, *r, LiveOrder(records.Order(*r), r->orderSize, numbering));
    }
    g_logSuspended = suspended;

    UndoRecordingRestore();
    ClusterFitChangedSupers(false);
    g_sceneBoundsValid = false;
    g_camera.fitRequest = 1;
    g_clusterPlotOn = false;
}

}  // namespace

QString ClusterLayoutPath(const QString& property)
{
    if (g_dataDir.isEmpty()) return QString();
    return g_dataDir + QStringLiteral("0_") + PropNameHash(property) + QStringLiteral(".layout");
}

QString ClusterLayoutKey(const ClusterClass* group)
{
    QString key = (group->isSuper ? g_familyWord : QString()) + group->FullName();
    key.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QString::fromLatin1(key.toUtf8().toPercentEncoding("'&/ "));
}

void ClusterSaveLayout()
{
    if (g_logSuspended || g_clusterCount <= 0 || !g_clusters) return;
    const QString path = ClusterLayoutPath(g_groupByProperty);
    // Written whole beside the old file and put in its place by a rename.
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        DEBUG_TRACE("ClusterSaveLayout: Cannot open Layout file %s\n", TraceText(path).constData());
        return;
    }
    const int n = std::min(g_clusterCount, int(g_clusters->size()));
    const LogNumbering& numbering = LogObjectNumbering();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (Saved(g)) file.write(RecordText(g, numbering));
    }
    if (!SaveFileCommit(file)) DEBUG_TRACE("ClusterSaveLayout: Cannot write Layout file %s\n", TraceText(path).constData());
}

QByteArray ClusterLayoutText()
{
    QByteArray text;
    if (g_clusterCount <= 0 || !g_clusters) return text;
    const int n = std::min(g_clusterCount, int(g_clusters->size()));
    const LogNumbering& numbering = LogObjectNumbering();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (Saved(g)) text += RecordText(g, numbering);
    }
    return text;
}

namespace {
// The layout the replayed regrouping loads, while one is handed over.
bool s_replayLayoutSet = false;
QByteArray s_replayLayout;
}  // namespace

void ClusterLayoutForReplay(const QByteArray* text)
{
    s_replayLayoutSet = text != nullptr;
    s_replayLayout = text ? *text : QByteArray();
}

bool ClusterLoadLayout()
{
    if (s_replayLayoutSet) {
        const QByteArray text = s_replayLayout;
        ClusterLayoutForReplay(nullptr);
        ApplyLayoutText(text);
        return true;
    }
    if (g_logSuspended || g_groupByProperty == ObjectFocusTimeName()) return false;
    const QString path = ClusterLayoutPath(g_groupByProperty);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        DEBUG_TRACE("ClusterRestoreLayout: Cannot open Layout file for reading\n");
        return false;
    }
    bool read = false;
    const QByteArray text = ClusterReadLayout(g_groupByProperty, &read);
    if (!read) {
        DEBUG_TRACE("ClusterRestoreLayout: Cannot read Layout file\n");
        return false;
    }
    ApplyLayoutText(text);
    // The journal keeps what was applied, so a resumed session puts the
    // groups exactly where this left them, whatever the file holds by then.
    LogWrite(LOG_LAYOUT, g_groupByProperty, ClusterLayoutPack(text));
    return true;
}

QByteArray ClusterReadLayout(const QString& property, bool* read)
{
    *read = false;
    const QString path = ClusterLayoutPath(property);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return QByteArray();
    *read = true;
    // A file beyond the limit is read up to it: the record cut there is
    // damaged and ends the reading, as any damage does.
    return file.read(std::min(file.size(), LayoutLimit()));
}

void ClusterApplyLayout(const QByteArray& text) { ApplyLayoutText(text); }

QString ClusterLayoutPack(const QByteArray& text)
{
    if (text.isEmpty()) return QString();
    return QString::fromLatin1(
        qCompress(text).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray ClusterLayoutUnpack(const QString& word, bool* ok)
{
    if (ok) *ok = true;
    if (word.isEmpty()) return QByteArray();
    const auto decoded = QByteArray::fromBase64Encoding(
        word.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                             QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& packed = *decoded;
    if (decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok && packed.size() >= 4) {
        const quint32 declared = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16 |
                                 quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
        // Checked before inflating: a length header may claim gigabytes.
        std::vector<char> out;
        if (declared <= quint32(LayoutLimit()) &&
            Inflate(packed.constData() + 4, packed.size() - 4, int(declared), out) && out.size() == declared)
            return QByteArray(out.data(), int(out.size()));
    }
    if (ok) *ok = false;
    return QByteArray();
}

void ClusterEraseLayouts()
{
    if (g_dataDir.isEmpty()) return;
    const QFileInfoList layouts = QDir(g_dataDir).entryInfoList(QStringList{QStringLiteral("*.layout")},
                                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& layout : layouts) {
        const QString path = layout.absoluteFilePath();
        if (!QFile::remove(path)) DEBUG_TRACE("Problem removing layout %s\n", TraceText(path).constData());
    }
}

namespace {

// The layout text with the object numbers of its slot tables turned from one
// numbering into another; the text as it was when it does not read as the
// writer writes it.
QByteArray Renumbered(const QByteArray& text, const LogNumbering& from, const LogNumbering& to)
{
    if (from.Identity() && to.Identity()) return text;
    const QList<QByteArray> lines = text.split('\n');
    QByteArray out;
    int i = 0;
    while (i + 2 < lines.size()) {
        int grid[3] = {0, 0, 0};
        if (!Numbers(lines[i + 2], grid, 3) || grid[0] < -1) return text;
        out += lines[i] + '\n' + lines[i + 1] + '\n';
        i += 3;
        std::vector<quint32> order;
        const int count = grid[2] <= 0 || i >= lines.size() ? 0 : DecodeSlotOrder(lines[i], grid[0], 2, order);
        if (count <= 0) {
            // No slot table, or one the loader will not read either.
            out += lines[i - 1] + '\n';
            if (grid[2] > 0 && i + 1 < lines.size()) {
                out += lines[i] + '\n' + lines[i + 1] + '\n';
                i += 2;
            }
            continue;
        }
        if (i + 1 < lines.size()) TakeWideOrder(lines[i + 1], grid[0], count, order);
        for (quint32& v : order) {
            const int obj = LiveObject(v, from);
            v = quint32((obj < 0 ? -1 : to.FileNumber(obj)) + 1);
        }
        out += QByteArray::number(grid[0]) + ' ' + QByteArray::number(grid[1]) + OrderLines(order);
        i += 2;
    }
    // Whatever follows the last whole record is no record.
    for (; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) return text;
    return out;
}

}  // namespace

std::vector<std::pair<QString, QByteArray>> ClusterLayoutFiles() { return ClusterLayoutFiles(g_dataDir); }

std::vector<std::pair<QString, QByteArray>> ClusterLayoutFiles(const QString& dir)
{
    std::vector<std::pair<QString, QByteArray>> files;
    if (dir.isEmpty()) return files;
    const QFileInfoList layouts = QDir(dir).entryInfoList(QStringList{QStringLiteral("*.layout")},
                                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& layout : layouts) {
        QFile file(layout.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly)) files.emplace_back(file.fileName(), file.read(LayoutLimit()));
    }
    return files;
}

void ClusterLayoutFilesRestore(const std::vector<std::pair<QString, QByteArray>>& files, const LogNumbering& before)
{
    const LogNumbering& now = LogObjectNumbering();
    for (const auto& [path, text] : files) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Renumbered(text, before, now)) < 0 || !SaveFileCommit(file))
            DEBUG_TRACE("ClusterSaveLayout: Cannot write Layout file %s\n", TraceText(path).constData());
    }
}

// ---------------------------------------------------------------- slot order

void ClusterClass::ReplayMoves(const std::vector<int>& order)
{
    if (isSuper) {
        if (innerGroup) innerGroup->ReplayMoves(order);
        return;
    }
    if (order.empty()) return;
    const int entries = int(order.size());
    // A member not placed yet has slot -1; every slot starts free.
    for (auto& member : objectSlot) member.second = -1;
    std::fill(slotObject.begin(), slotObject.end(), -1);
    int placed = 0;
    for (int j = 0; j < entries; ++j) {
        while (lastSlot < j) AppendSlot();
        const int object = order[size_t(j)];
        if (object < 0) continue;
        const auto member = objectSlot.find(object);
        if (member == objectSlot.end()) {
            DEBUG_TRACE("objects does not belong %d %d\n", id, object);
            continue;
        }
        if (member->second != -1) {
            DEBUG_TRACE("Object already placed %d %d\n", j, object);
            continue;
        }
        member->second = j;
        slotObject[size_t(j)] = object;
        ++placed;
    }
    if (placed != int(objectSlot.size())) {
        DEBUG_TRACE("corrupt layout %d %d : reset\n", int(objectSlot.size()), placed);
        while (lastSlot + 1 < int(objectSlot.size())) AppendSlot();
        std::fill(slotObject.begin(), slotObject.end(), -1);
        int s = 0;
        for (auto& member : objectSlot) {
            member.second = s;
            slotObject[size_t(s++)] = member.first;
        }
    }
    const int cols = std::max(columns, 1);
    for (int s = 0; s <= lastSlot; ++s) PlaceSlotRow(s, cols);
    SetFirstObject(slotObject.empty() ? -1 : slotObject[0]);
    ComputeBoxes();
    titleDirty = true;
    countsDirty = true;
    contentChanged = true;
}
