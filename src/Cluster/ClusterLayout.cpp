#include "Cluster/ClusterLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

// The slot table as 16-bit little-endian object numbers plus 1 (0: free),
// compressed as qCompress does and Base64-encoded.  The numbers are the saved
// file's (LogNumbering), as the journal's.
QByteArray SlotOrderText(const ClusterClass* cells, const LogNumbering& numbering)
{
    QByteArray raw;
    raw.resize(int(cells->slotObject.size()) * 2);
    for (size_t s = 0; s < cells->slotObject.size(); ++s) {
        const int obj = cells->slotObject[s];
        const unsigned v = unsigned((obj < 0 ? -1 : numbering.FileNumber(obj)) + 1) & 0xFFFFu;
        raw[int(2 * s)] = char(v & 0xFF);
        raw[int(2 * s + 1)] = char(v >> 8);
    }
    return qCompress(raw).toBase64();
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
    const QByteArray text = SlotOrderText(cells, numbering);
    return out + ' ' + QByteArray::number(text.size() + 1) + '\n' + text + "\n\n";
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
    size_t orderFrom = 0;  // the slot table's bytes in LayoutRecords::orders;
    int orderSize = 0;     // none when absent or unreadable
};

// The records of a file with their names and slot tables in two shared
// buffers, and an index from kind and name to the first record of each: a
// file of many groups costs a few allocations, not several per record.
class LayoutRecords {
public:
    std::vector<LayoutRecord> list;
    std::vector<QChar> names;
    std::vector<char> orders;

    QStringView Name(const LayoutRecord& r) const { return QStringView(names.data() + r.nameFrom, r.nameSize); }
    QByteArray Order(const LayoutRecord& r) const
    {
        return QByteArray::fromRawData(orders.data() + r.orderFrom, r.orderSize);
    }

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

// Appends the slot table a slot-order text stands for to out; its size, 0
// when the text is unreadable.
int DecodeSlotOrder(const QByteArray& text, int lastSlot, std::vector<char>& out)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& packed = *decoded;
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || packed.size() < 4) return 0;
    const quint32 declared = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16 |
                             quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
    // Checked before inflating: a length header may claim gigabytes.
    if (declared > quint32(2 * (qint64(lastSlot) + 1) + 16)) return 0;
    const size_t before = out.size();
    if (!Inflate(packed.constData() + 4, packed.size() - 4, int(declared), out)) return 0;
    return int(out.size() - before);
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

enum class ReadResult { Record, End, Damaged };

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

// One record into r, its name and slot table appended to the records'
// buffers.  Anything malformed ends the reading: the records before it are
// kept, the rest of the file is ignored.  `line` is the caller's buffer.
ReadResult ReadRecord(QIODevice& in, LayoutRecords& records, LayoutRecord& r, bool& finite, QByteArray& line)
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
    finite = std::all_of(v, v + 8, [](double x) { return std::isfinite(x) && std::fabs(x) < 1e30; });
    r.pos = Vec3f(float(v[0]), float(v[1]), float(v[2]));
    r.depth = float(v[3]);
    for (int k = 0; k < 4; ++k) r.colour[k] = float(v[4 + k]);
    r.done = v[8] != 0 ? 1 : 0;
    r.hidden = v[9] != 0;
    r.fixed = v[10] != 0;

    // lastSlot, columns and the text length plus 1.
    qint64 grid[3];
    if (!ReadLine(in, 4096, line, tooLong) || tooLong || !Numbers(line, grid, 3)) return ReadResult::Damaged;
    const qint64 lastSlot = grid[0];
    const qint64 columns = grid[1];
    const qint64 n = grid[2];
    if (lastSlot < 0 || lastSlot > 4 * qint64(std::max(g_objCount, 0)) + 16 || columns < 1 || columns > lastSlot + 1 ||
        n < 0)
        return ReadResult::Damaged;
    r.lastSlot = int(lastSlot);
    r.columns = int(columns);
    r.orderFrom = records.orders.size();
    r.orderSize = 0;
    if (n == 0) return ReadResult::Record;

    // The Base64 text of at most compressBound(2 (lastSlot + 1) + 16) bytes.
    const qint64 raw = 2 * (lastSlot + 1) + 16;
    const qint64 textLimit = 4 * ((raw + raw / 1000 + 64) / 3 + 1) + 16;
    if (n - 1 > textLimit) return ReadResult::Damaged;
    if (!ReadLine(in, textLimit, line, tooLong)) return ReadResult::Damaged;
    line.truncate(int(n - 1));
    r.orderSize = DecodeSlotOrder(line, r.lastSlot, records.orders);
    // The empty line after the text.
    if (!ReadLine(in, 4096, line, tooLong)) return ReadResult::Damaged;
    if (r.orderSize == 0) DEBUG_TRACE("empty clorder\n");
    return ReadResult::Record;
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

// The slot order with the saved file's object numbers turned into the set's
// own (a number of no object leaves its slot free).
QByteArray LiveOrder(const QByteArray& order, const LogNumbering& numbering)
{
    if (numbering.Identity()) return order;
    QByteArray out(order.size() & ~1, '\0');
    for (int j = 0; j + 1 < order.size(); j += 2) {
        const int v = int(uchar(order[j + 1])) * 256 + int(uchar(order[j]));
        if (v == 0) continue;
        const int obj = numbering.LiveObject(v - 1);
        const unsigned w = obj < 0 ? 0u : unsigned(obj + 1) & 0xFFFFu;
        out[j] = char(w & 0xFF);
        out[j + 1] = char(w >> 8);
    }
    return out;
}

void ApplyRecord(ClusterClass* g, const LayoutRecord& r, const QByteArray& order)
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
    for (;;) {
        LayoutRecord r;
        bool finite = true;
        const size_t names = records.names.size();
        const size_t orders = records.orders.size();
        const ReadResult result = ReadRecord(in, records, r, finite, line);
        if (result != ReadResult::Record || !finite) {
            records.names.resize(names);
            records.orders.resize(orders);
        }
        if (result == ReadResult::Damaged)
            DEBUG_TRACE("ClusterRestoreLayout: damaged record %d\n", int(records.list.size()));
        if (result != ReadResult::Record) break;
        if (finite) records.list.push_back(r);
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
        if (const LayoutRecord* r = records.Find(name, g->isSuper)) ApplyRecord(g, *r, LiveOrder(records.Order(*r), numbering));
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
        std::vector<char> order;
        if (grid[2] <= 0 || i >= lines.size() || DecodeSlotOrder(lines[i], grid[0], order) <= 0) {
            // No slot table, or one the loader will not read either.
            out += lines[i - 1] + '\n';
            if (grid[2] > 0 && i + 1 < lines.size()) {
                out += lines[i] + "\n\n";
                i += 2;
            }
            continue;
        }
        for (size_t j = 0; j + 1 < order.size(); j += 2) {
            const int v = int(uchar(order[j + 1])) * 256 + int(uchar(order[j]));
            const int obj = v == 0 ? -1 : from.LiveObject(v - 1);
            const int number = obj < 0 ? -1 : to.FileNumber(obj);
            const unsigned w = unsigned(number + 1) & 0xFFFFu;
            order[j] = char(w & 0xFF);
            order[j + 1] = char(w >> 8);
        }
        const QByteArray table = qCompress(QByteArray(order.data(), int(order.size()))).toBase64();
        out += QByteArray::number(grid[0]) + ' ' + QByteArray::number(grid[1]) + ' ' + QByteArray::number(table.size() + 1) +
               '\n' + table + "\n\n";
        i += 2;
    }
    // Whatever follows the last whole record is no record.
    for (; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) return text;
    return out;
}

}  // namespace

std::vector<std::pair<QString, QByteArray>> ClusterLayoutFiles()
{
    std::vector<std::pair<QString, QByteArray>> files;
    if (g_dataDir.isEmpty()) return files;
    const QFileInfoList layouts = QDir(g_dataDir).entryInfoList(QStringList{QStringLiteral("*.layout")},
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

void ClusterClass::ReplayMoves(const QByteArray& order)
{
    if (isSuper) {
        if (innerGroup) innerGroup->ReplayMoves(order);
        return;
    }
    if (order.isEmpty()) return;
    const int entries = order.size() / 2;
    // A member not placed yet has slot -1; every slot starts free.
    for (auto& member : objectSlot) member.second = -1;
    std::fill(slotObject.begin(), slotObject.end(), -1);
    int placed = 0;
    for (int j = 0; j < entries; ++j) {
        while (lastSlot < j) AppendSlot();
        const int object = (int(uchar(order[2 * j + 1])) * 256 + int(uchar(order[2 * j]))) - 1;
        if (object == -1) continue;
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
