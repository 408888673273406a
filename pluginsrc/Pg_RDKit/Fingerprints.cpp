#include "Pg_RDKit/Fingerprints.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <boost/iostreams/device/file.hpp>
#include <boost/iostreams/device/file_descriptor.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/ROMol.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "platform/SaveFile.h"
#include "sirelmain/Diagnostics.h"

std::vector<ExplicitBitVect*> g_fingerprints;
bool g_fingerprintsLoaded = false;
bool g_fingerprintsReload = false;

// The byte streams of the file: no filter, the bytes go through unchanged.
boost::iostreams::filtering_ostream g_fpOut;
boost::iostreams::filtering_istream g_fpIn;

#define OPEN_TRACE(...) DebugTrace(__FILE__, "FingerprintOpen", __LINE__, __VA_ARGS__)

namespace {

namespace io = boost::iostreams;

// The worker's pass changes the store on its own thread.
std::atomic<unsigned> s_generation{0};
void StoreChanged() { s_generation.fetch_add(1, std::memory_order_relaxed); }

// The file being written and the temporary name it is written under, so
// that a pass that dies half-way never leaves a file that looks whole.
std::string s_writePath;
std::string s_tempPath;

const QString kSourceSuffix = QStringLiteral(".src");
const QByteArray kSourceTitle = QByteArrayLiteral("Veldra fingerprint source 1\n");

// A file's size and modification time, which change with its contents.
QString Stamp(const QFileInfo& info)
{
    return QString::number(info.size()) + QLatin1Char(' ') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

QByteArray SourceFileText(const QString& path, const QString& source)
{
    return kSourceTitle + Stamp(QFileInfo(path)).toUtf8() + '\n' + source.toUtf8();
}

enum class Read { Number, End, Bad };

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number as a stream reads one: white space skipped, then an
// optional minus sign (when allowed) and at least one digit; the character
// after the last digit is left in the stream.  A value beyond what *out can
// sensibly hold is clamped to above INT_MAX / UINT_MAX, so callers see it
// as too large.
Read ReadDecimal(std::streambuf& in, long long* out, bool signedValue)
{
    using Traits = std::streambuf::traits_type;
    int c = in.sgetc();
    while (c != Traits::eof() && IsSpace(c)) c = in.snextc();
    if (c == Traits::eof()) return Read::End;
    bool negative = false;
    if (signedValue && c == '-') {
        negative = true;
        c = in.snextc();
    }
    if (c == Traits::eof() || c < '0' || c > '9') return Read::Bad;
    constexpr long long kClamp = 1LL << 40;
    long long v = 0;
    while (c != Traits::eof() && c >= '0' && c <= '9') {
        if (v < kClamp) v = v * 10 + (c - '0');
        c = in.snextc();
    }
    *out = negative ? -v : v;
    return Read::Number;
}

int32_t Int32At(const unsigned char* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// The header of a 1024-bit pickle: the format marker -32, the bit count and
// a count of set bits the bits can hold.
bool IsFingerprintPickle(const char* bytes, size_t n)
{
    if (n < 12) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const int32_t setBits = Int32At(p + 8);
    return Int32At(p) == -32 && Int32At(p + 4) == int32_t(kFingerprintBits) && setBits >= 0 &&
           setBits <= int32_t(kFingerprintBits);
}

bool AllMoleculesHaveFingerprints()
{
    const size_t n = std::min(g_fingerprints.size(), g_molStore.size());
    for (size_t i = 0; i < n; ++i)
        if (g_molStore[i] && !g_fingerprints[i]) return false;
    for (size_t i = n; i < size_t(std::max(g_objCount, 0)) && i < g_molStore.size(); ++i)
        if (g_molStore[i]) return false;
    return true;
}

// Reads the records of the open input into the store; stops at the end of
// the file or at the first record that cannot be right.
void ReadRecords(std::streambuf& in, int objects)
{
    char bytes[kFingerprintMaxBytes];
    int records = 0;
    for (;; ++records) {
        long long index = 0;
        const Read r = ReadDecimal(in, &index, true);
        if (r == Read::End) break;
        if (r == Read::Bad || index > INT_MAX || index < INT_MIN) {
            OPEN_TRACE("record %d: no object index\n", records);
            break;
        }
        long long length = 0;
        if (ReadDecimal(in, &length, false) != Read::Number) {
            OPEN_TRACE("record %d (object %lld): no byte count\n", records, index);
            break;
        }
        if (length > static_cast<long long>(kFingerprintMaxBytes)) {
            OPEN_TRACE("record %d (object %lld): %lld bytes, more than a fingerprint takes\n", records, index, length);
            break;
        }
        if (in.sgetn(bytes, std::streamsize(length)) != std::streamsize(length)) {
            OPEN_TRACE("record %d (object %lld): cut short\n", records, index);
            break;
        }
        if (!IsFingerprintPickle(bytes, size_t(length))) {
            OPEN_TRACE("record %d (object %lld): not a %u-bit fingerprint\n", records, index, kFingerprintBits);
            break;
        }
        if (index < 0 || index >= objects) continue;
        ExplicitBitVect* fp = nullptr;
        try {
            fp = new ExplicitBitVect(bytes, unsigned(length));
        } catch (const std::exception& e) {
            OPEN_TRACE("record %d (object %lld): %s\n", records, index, e.what());
            break;
        } catch (...) {
            OPEN_TRACE("record %d (object %lld): unreadable\n", records, index);
            break;
        }
        // A second record of the same object replaces the first.
        ExplicitBitVect*& slot = g_fingerprints[size_t(index)];
        delete slot;
        slot = fp;
    }
}

// RDKit's bit-vector pickle, as ExplicitBitVect::toString writes it,
// without its string stream: the marker -32, the bit count, the count of
// set bits, then the gaps of unset bits before each set bit and after the
// last one as packed integers.
void AppendInt32(std::string& out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    const char bytes[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24 & 0xFF)};
    out.append(bytes, 4);
}

// A gap below 128 takes one byte, 2g; up to 16511 two, 4(g - 128) + 1.  The
// gaps of 1024 bits need no longer form.
void AppendPacked(std::string& out, uint32_t g)
{
    if (g < 128) {
        out += char(g << 1);
        return;
    }
    const uint32_t code = ((g - 128) << 2) | 1;
    out += char(code & 0xFF);
    out += char(code >> 8 & 0xFF);
}

std::string Pickle(const ExplicitBitVect& fp)
{
    const boost::dynamic_bitset<>& bits = *fp.dp_bits;
    std::string out;
    out.reserve(16 + 2 * bits.count());
    AppendInt32(out, -32);
    AppendInt32(out, int32_t(bits.size()));
    AppendInt32(out, int32_t(bits.count()));
    size_t next = 0;  // the first bit after the last set one
    for (size_t b = bits.find_first(); b != boost::dynamic_bitset<>::npos; b = bits.find_next(b)) {
        AppendPacked(out, uint32_t(b - next));
        next = b + 1;
    }
    AppendPacked(out, uint32_t(bits.size() - next));
    return out;
}

}  // namespace

unsigned FingerprintStoreGeneration() { return s_generation.load(std::memory_order_relaxed); }

void FingerprintStoreClear(int n)
{
    StoreChanged();
    for (ExplicitBitVect*& fp : g_fingerprints) {
        delete fp;
        fp = nullptr;
    }
    g_fingerprints.clear();
    g_fingerprints.resize(size_t(std::max(n, 0)), nullptr);
}

bool FingerprintCreate(const QString& path, int count)
{
    if (g_fpOut.is_complete()) g_fpOut.reset();
    s_writePath = path.toStdString();
    s_tempPath = s_writePath + ".part";
    // What the old file was made from does not describe the new one.
    QFile::remove(path + kSourceSuffix);
    // A descriptor sink: a write that fails or falls short (a full disk)
    // fails the stream, where a file sink would drop the bytes silently.
    io::file_descriptor_sink sink;
    try {
        sink.open(s_tempPath, std::ios::out | std::ios::binary | std::ios::trunc);
    } catch (...) {
        return false;
    }
    if (!sink.is_open()) return false;
    g_fpOut.clear();
    g_fpOut.push(sink, 1 << 16);
    FingerprintStoreClear(count);
    StoreChanged();
    return true;
}

int FingerprintCompute(int obj)
{
    const RDKit::ROMol* mol = obj >= 0 && size_t(obj) < g_molStore.size() ? g_molStore[size_t(obj)] : nullptr;
    if (!mol) return -1;
    std::unique_ptr<ExplicitBitVect> fp(
        RDKit::RDKFingerprintMol(*mol, 1, 4, kFingerprintBits, 2, true, 0.0, 128, true, true));
    const std::string pickle = Pickle(*fp);
    if (size_t(obj) < g_fingerprints.size()) {
        delete g_fingerprints[size_t(obj)];
        g_fingerprints[size_t(obj)] = fp.release();
        StoreChanged();
    }
    if (g_fpOut.is_complete()) {
        char head[32];
        char* p = std::to_chars(head, head + sizeof head, obj).ptr;
        *p++ = ' ';
        p = std::to_chars(p, head + sizeof head, unsigned(pickle.size())).ptr;
        g_fpOut.write(head, p - head);
        g_fpOut.write(pickle.data(), std::streamsize(pickle.size()));
    }
    return 1;
}

void FingerprintClose(const QString& source)
{
    if (!g_fpOut.is_complete()) return;
    bool written = false;
    try {
        g_fpOut.flush();
        written = g_fpOut.good() && g_fpOut.strict_sync();
        g_fpOut.reset();
    } catch (...) {
        written = false;
    }
    g_fpOut.clear();
    if (written && std::rename(s_tempPath.c_str(), s_writePath.c_str()) == 0) {
        if (source.isEmpty()) return;
        const QString path = QString::fromStdString(s_writePath);
        QSaveFile file(path + kSourceSuffix);
        if (!file.open(QIODevice::WriteOnly) || file.write(SourceFileText(path, source)) < 0 || !SaveFileCommit(file))
            DebugTrace(__FILE__, "FingerprintClose", __LINE__, "no source file beside %s: %s\n", s_writePath.c_str(),
                       file.errorString().toUtf8().constData());
        return;
    }
    DebugTrace(__FILE__, "FingerprintClose", __LINE__, "fingerprint file %s not written: %s\n", s_writePath.c_str(),
               written ? std::strerror(errno) : "write failed");
    std::remove(s_tempPath.c_str());
}

QString FingerprintSourceOf(const QStringList& files, int objects)
{
    return files.join(QLatin1Char('\n')) + QStringLiteral("\nobjects %1\n").arg(objects);
}

bool FingerprintFileMadeFrom(const QString& path, const QString& source)
{
    if (source.isEmpty() || !QFileInfo(path).isFile()) return false;
    QFile file(path + kSourceSuffix);
    // A source file is a few lines per data file.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 24)) return false;
    return file.readAll() == SourceFileText(path, source);
}

void FingerprintOpen()
{
    if (!g_fingerprintsReady) return;
    const int objects = std::max(g_objCount, 0);
    FingerprintStoreClear(objects);

    if (g_fpIn.is_complete()) g_fpIn.reset();
    g_fpIn.clear();
    io::file_source source(g_fingerprintPath.toStdString(), std::ios::in | std::ios::binary);
    if (!source.is_open()) {
        OPEN_TRACE("Cannot open FP file\n");
        return;
    }
    try {
        g_fpIn.push(source, 1 << 16);
        ReadRecords(*g_fpIn.rdbuf(), objects);
    } catch (const std::exception& e) {
        OPEN_TRACE("FP file: %s\n", e.what());
    }
    try {
        g_fpIn.reset();
    } catch (...) {
    }
    g_fpIn.clear();
    StoreChanged();

    if (AllMoleculesHaveFingerprints()) {
        g_fingerprintsLoaded = true;
        return;
    }
    g_fingerprintsReady = false;
    g_fingerprintsLoaded = false;
    OPEN_TRACE("FP file corrupted! please recompute\n");
}
