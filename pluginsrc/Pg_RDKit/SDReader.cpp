#include "Pg_RDKit/SDReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <sstream>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <GraphMol/Conformer.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/MolTransforms/MolTransforms.h>
#include <GraphMol/ROMol.h>
#include <RDGeneral/RDLog.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

std::vector<RefusedRecord> g_refusedRecords;

// The reading's trace lines come from ReadMoleculeFile, whichever caller ran it.
#define READ_TRACE(...) DebugTrace(__FILE__, "ReadMoleculeFile", __LINE__, __VA_ARGS__)

namespace {

// Unsanitised, hydrogens as in the file, strict parsing.
constexpr bool kSanitize = false;
constexpr bool kRemoveHs = false;
constexpr bool kStrict = true;

bool IsUtf8(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned lowest;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            extra = 3;
            lowest = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        unsigned cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

// A viewing time: the text as a C-locale number, truncated; 0 when it is not
// a finite number.
float ViewTimeFromText(const std::string& text)
{
    bool ok = false;
    const double v = QString::fromStdString(text).toDouble(&ok);  // always the C locale
    if (!ok || !std::isfinite(v)) return 0.0f;
    const double whole = std::trunc(v);
    if (std::fabs(whole) > double(std::numeric_limits<float>::max())) return 0.0f;
    return float(whole);
}

// ---- the file and its records
//
// A file is never held whole: its record starts are found in one pass over
// fixed-size blocks, and each record is read on its own, so what the reading
// adds to the peak is the largest record, not the file.

// Read-only stream buffer over one window of bytes that stand at offset base
// of a larger text (a file, or a text in memory): positions are the text's,
// so the supplier can be put on each record's start, and a seek outside the
// window fails.
class WindowBuf : public std::streambuf {
public:
    void SetWindow(const char* data, size_t size, size_t base)
    {
        char* p = const_cast<char*>(data);
        setg(p, p, p + size);
        m_base = base;
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        off_type target = off;
        if (dir == std::ios_base::cur)
            target += off_type(m_base) + (gptr() - eback());
        else if (dir == std::ios_base::end)
            target += off_type(m_base) + (egptr() - eback());
        const off_type at = target - off_type(m_base);
        if (at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    size_t m_base = 0;
};

// What identifies one version of a file.
struct FileKey {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool operator==(const FileKey& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// A regular file open for reading.  Anything else (a FIFO, a device, a
// directory) is refused before a byte is read, so it can neither block nor
// stream without end.
class SdFileHandle {
public:
    SdFileHandle() = default;
    SdFileHandle(const SdFileHandle&) = delete;
    SdFileHandle& operator=(const SdFileHandle&) = delete;
    ~SdFileHandle()
    {
        if (m_fd >= 0) close(m_fd);
    }

    bool Open(const std::string& path)
    {
        m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) return false;
        struct stat st;
        if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(m_fd);
            m_fd = -1;
            return false;
        }
        m_key.dev = st.st_dev;
        m_key.ino = st.st_ino;
        m_key.size = st.st_size;
        m_key.mtime = st.st_mtim;
        return true;
    }
    const FileKey& Key() const { return m_key; }

    // Up to size bytes from offset into out; fewer where the file ends (or
    // shrank meanwhile).
    bool ReadAt(size_t offset, size_t size, std::string& out) const
    {
        try {
            out.resize(size);
        } catch (...) {
            out.clear();
            return false;
        }
        size_t done = 0;
        while (done < size) {
            const ssize_t got = pread(m_fd, &out[done], size - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += size_t(got);
        }
        out.resize(done);
        return true;
    }

    // The next bytes in file order into buffer; 0 at the end.
    size_t ReadNext(char* buffer, size_t size)
    {
        for (;;) {
            const ssize_t got = pread(m_fd, buffer, size, m_next);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return 0;
            m_next += got;
            return size_t(got);
        }
    }

private:
    int m_fd = -1;
    off_t m_next = 0;
    FileKey m_key;
};

// One line as the supplier reads it: whether it begins with "$$$$", whether
// it is blank, where the next one starts, and whether the end of the data
// came before a newline.
struct Line {
    bool dollars;
    bool blank;
    size_t next;
    bool eof;
};

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The lines of a text, in order, from blocks of at most kBlock bytes: a
// line longer than a block costs no more memory than a short one.
class LineReader {
public:
    static constexpr size_t kBlock = size_t(1) << 20;

    // Over a file, block by block.
    explicit LineReader(SdFileHandle* file) : m_file(file), m_block(kBlock) {}
    // Over a text in memory.
    LineReader(const char* data, size_t size) : m_data(data), m_have(size) {}

    Line Next()
    {
        Line l{false, true, 0, false};
        size_t length = 0;
        for (;;) {
            if (m_at == m_have && !Refill()) {
                l.next = m_offset;
                l.eof = true;
                return l;
            }
            const char* p = Data() + m_at;
            const size_t left = m_have - m_at;
            const void* nl = std::memchr(p, '\n', left);
            const size_t n = nl ? size_t(static_cast<const char*>(nl) - p) : left;
            // The first four bytes and the blank test look at the line's start only.
            for (size_t k = 0; k < n && (l.blank || length + k < 4); ++k) {
                if (length + k < 4) m_head[length + k] = p[k];
                if (l.blank && !IsBlankChar(p[k])) l.blank = false;
            }
            length += n;
            m_at += n;
            m_offset += n;
            if (nl) {
                ++m_at;
                ++m_offset;
                l.dollars = length >= 4 && std::memcmp(m_head, "$$$$", 4) == 0;
                l.next = m_offset;
                return l;
            }
        }
    }

private:
    const char* Data() const { return m_file ? m_block.data() : m_data; }
    bool Refill()
    {
        if (!m_file) return false;
        m_have = m_file->ReadNext(m_block.data(), m_block.size());
        m_at = 0;
        return m_have > 0;
    }

    SdFileHandle* m_file = nullptr;
    std::vector<char> m_block;
    const char* m_data = nullptr;
    size_t m_have = 0;
    size_t m_at = 0;
    size_t m_offset = 0;  // of the next unread byte in the text
    char m_head[4] = {};
};

// The supplier's end test at a record start: the data ends within the next
// four lines, or they are all blank.  The four lines are consumed.
bool RecordStarts(LineReader& lines)
{
    int blank = 0;
    for (int k = 0; k < 4; ++k) {
        const Line l = lines.Next();
        if (l.eof) return false;
        if (l.blank) ++blank;
    }
    return blank < 4;
}

// Record starts by the rules of RDKit's SD supplier, which counts the same
// records: the text start, and the line after each "$$$$" line, as long as
// a record follows.  The four lines the end test reads are not searched
// for "$$$$" again, as the supplier does not.  One start at a time, so that
// a check can stop at the first record that reads.
class RecordScanner {
public:
    explicit RecordScanner(LineReader& lines) : m_lines(lines) {}

    // The next record's start; false once no record follows.
    bool Next(std::streampos& start)
    {
        if (m_done) return false;
        if (m_first) {
            m_first = false;
            m_done = !RecordStarts(m_lines);
            start = 0;
            return !m_done;
        }
        for (;;) {
            const Line l = m_lines.Next();
            if (l.eof) break;
            if (l.dollars) {
                if (!RecordStarts(m_lines)) break;
                start = std::streampos(std::streamoff(l.next));
                return true;
            }
        }
        m_done = true;
        return false;
    }

private:
    LineReader& m_lines;
    bool m_first = true;
    bool m_done = false;
};

std::vector<std::streampos> ScanRecords(LineReader& lines)
{
    std::vector<std::streampos> starts;
    RecordScanner scanner(lines);
    std::streampos start;
    while (scanner.Next(start)) starts.push_back(start);
    return starts;
}

// The last file counted, so that reading it right after does not scan it again.
struct CountedFile {
    std::string path;
    FileKey key;
    std::vector<std::streampos> starts;
};

CountedFile& LastCounted()
{
    static CountedFile counted;
    return counted;
}

// An SD file or a text in memory with its record starts; one record at a
// time is in `record`.
struct SdData {
    SdFileHandle file;
    const std::string* text = nullptr;  // a text in memory instead of a file
    size_t size = 0;
    std::vector<std::streampos> starts;
    std::string record;

    size_t Start(size_t i) const { return size_t(std::streamoff(starts[i])); }
    size_t RecordEnd(size_t i) const { return i + 1 < starts.size() ? Start(i + 1) : size; }

    // Record i's bytes into `record`, and the window over them.
    bool Load(size_t i, WindowBuf& window)
    {
        const size_t start = Start(i);
        const size_t end = RecordEnd(i);
        bool ok = true;
        if (text)
            record.assign(*text, start, end - start);
        else
            ok = file.ReadAt(start, end - start, record);
        window.SetWindow(record.data(), record.size(), start);
        return ok;
    }
};

// The file open with its record starts (from the count just made when the
// file is unchanged); false when it cannot be read or is empty.
bool LoadSdFile(const std::string& path, SdData& sd)
{
    if (!sd.file.Open(path) || sd.file.Key().size <= 0) return false;
    sd.size = size_t(sd.file.Key().size);
    CountedFile& counted = LastCounted();
    if (counted.path == path && counted.key == sd.file.Key()) {
        sd.starts = counted.starts;
    } else {
        LineReader lines(&sd.file);
        sd.starts = ScanRecords(lines);
    }
    return true;
}

// Lines of the V3000 block between "M  V30 BEGIN <name>" and its END line.
size_t BlockLines(const char* p, const char* end, const char* name)
{
    const std::string begin = std::string("M  V30 BEGIN ") + name;
    const std::string stop = std::string("M  V30 END ") + name;
    size_t lines = 0;
    bool inside = false;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        const size_t n = size_t(lineEnd - p);
        auto startsWith = [&](const std::string& s) { return n >= s.size() && std::memcmp(p, s.data(), s.size()) == 0; };
        if (inside) {
            if (startsWith(stop)) return lines;
            ++lines;
        } else if (startsWith(begin)) {
            inside = true;
        }
        p = nl ? nl + 1 : end;
    }
    return lines;
}

// A V3000 record whose COUNTS line claims more atoms or bonds than its atom
// and bond blocks have lines (every entry takes at least one) would make the
// parser reserve what the claim says, and fail on paths that leak: refused
// first.
bool CountsFitRecord(const char* record, size_t length, std::string* why)
{
    // The counts line is the fourth; only a V3000 one has a COUNTS line.
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        const void* nl = std::memchr(record + pos, '\n', length - pos);
        if (!nl) return true;
        pos = size_t(static_cast<const char*>(nl) - record) + 1;
    }
    const void* nl = std::memchr(record + pos, '\n', length - pos);
    const size_t lineEnd = nl ? size_t(static_cast<const char*>(nl) - record) : length;
    static const char v3000[] = "V3000";
    if (std::search(record + pos, record + lineEnd, v3000, v3000 + 5) == record + lineEnd) return true;

    static const char tag[] = "M  V30 COUNTS";
    const char* end = record + length;
    const char* at = std::search(record + lineEnd, end, tag, tag + sizeof tag - 1);
    if (at == end) return true;
    const char* p = at + sizeof tag - 1;
    unsigned long long claimed[2] = {0, 0};
    for (unsigned long long& n : claimed) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            n = std::min<unsigned long long>(n * 10 + unsigned(*p - '0'), 1ull << 60);
            ++p;
        }
    }
    const size_t atomLines = claimed[0] > 0 ? BlockLines(p, end, "ATOM") : 0;
    const size_t bondLines = claimed[1] > 0 ? BlockLines(p, end, "BOND") : 0;
    if (claimed[0] <= atomLines && claimed[1] <= bondLines) return true;
    *why = "V3000 counts claim " + std::to_string(claimed[0]) + " atoms and " + std::to_string(claimed[1]) +
           " bonds; the record has lines for " + std::to_string(atomLines) + " and " + std::to_string(bondLines);
    return false;
}

// Every coordinate is finite and within float range: the objects keep
// centroids, scales and positions as floats.
bool CoordinatesUsable(const RDKit::ROMol& mol)
{
    const double limit = double(std::numeric_limits<float>::max());
    for (auto it = mol.beginConformers(); it != mol.endConformers(); ++it)
        for (const RDGeom::Point3D& p : (*it)->getPositions())
            if (!(std::fabs(p.x) <= limit && std::fabs(p.y) <= limit && std::fabs(p.z) <= limit)) return false;
    return true;
}

// RDKit's error log, caught while records are read so its complaints can be
// tied to the record that caused them.
class RdkitErrorCapture {
public:
    RdkitErrorCapture()
    {
        if (!rdErrorLog) {
            // A program that never set RDKit's logs up has none: one for the reading.
            rdErrorLog = std::make_shared<boost::logging::rdLogger>(&m_text);
            m_made = true;
            m_active = true;
        } else if (!rdErrorLog->teestream) {
            m_old = rdErrorLog->dp_dest;
            rdErrorLog->dp_dest = &m_text;
            m_active = true;
        }
    }
    ~RdkitErrorCapture()
    {
        if (m_made)
            rdErrorLog.reset();
        else if (m_active)
            rdErrorLog->dp_dest = m_old;
    }
    RdkitErrorCapture(const RdkitErrorCapture&) = delete;
    RdkitErrorCapture& operator=(const RdkitErrorCapture&) = delete;

    // What was logged since the last call, on one line.
    std::string Take()
    {
        if (!m_active || m_text.tellp() == std::streampos(0)) return std::string();
        std::string s = m_text.str();
        m_text.str(std::string());
        m_text.clear();
        std::replace(s.begin(), s.end(), '\n', ' ');
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

private:
    std::ostringstream m_text;
    std::ostream* m_old = nullptr;
    bool m_made = false;
    bool m_active = false;
};

// RDKit's supplier over the stream of sd's bytes, its records at sd's starts.
std::unique_ptr<RDKit::SDMolSupplier> SupplierOver(std::istream& stream, const SdData& sd)
{
    auto supplier = std::make_unique<RDKit::SDMolSupplier>(&stream, false, kSanitize, kRemoveHs, kStrict);
    supplier->setStreamIndices(sd.starts);
    return supplier;
}

// Reads record i on its own, from its own start: a broken neighbour cannot
// leave the supplier anywhere else.  Null when it cannot be used; why says
// what RDKit or the checks found.
RDKit::ROMol* ReadRecord(RDKit::SDMolSupplier& supplier, WindowBuf& window, SdData& sd, size_t i, std::string* why)
{
    if (!sd.Load(i, window)) {
        *why = "the record cannot be held in memory";
        return nullptr;
    }
    if (!CountsFitRecord(sd.record.data(), sd.record.size(), why)) return nullptr;
    std::unique_ptr<RDKit::ROMol> mol;
    try {
        supplier.moveTo(unsigned(i));
        mol.reset(supplier.next());
    } catch (const std::exception& e) {
        *why = e.what();
        return nullptr;
    } catch (...) {
        return nullptr;
    }
    if (mol && !CoordinatesUsable(*mol)) {
        *why = "a coordinate is not a finite float";
        return nullptr;
    }
    return mol.release();
}

// Reads the records of sd into store slots first, first + 1, ...; each good
// record is handed to stored(slot, record) at once, while it is in cache,
// and each refused one to refused(slot the next good one takes, record).
int ReadRecords(SdData& sd, const std::string& path, int first,
                const std::function<void(int slot, int record)>& stored,
                const std::function<void(int slot, int record)>& refused = nullptr)
{
    const int n = int(sd.starts.size());
    // The opener sizes the store; a short one would be written past its end.
    if (g_molStore.size() < size_t(first) + size_t(n)) MolStoreResize(first + n);

    // The supplier is made over the first record, or over the first block
    // when the text has none.
    WindowBuf window;
    if (n > 0) {
        sd.Load(0, window);
    } else {
        if (sd.text)
            sd.record = sd.text->substr(0, LineReader::kBlock);
        else
            sd.file.ReadAt(0, std::min(sd.size, LineReader::kBlock), sd.record);
        window.SetWindow(sd.record.data(), sd.record.size(), 0);
    }
    std::istream stream(&window);
    std::unique_ptr<RDKit::SDMolSupplier> supplier;
    try {
        supplier = SupplierOver(stream, sd);
    } catch (...) {
        READ_TRACE("file not readable %s\n", path.c_str());
        return 0;
    }

    RdkitErrorCapture rdkitErrors;
    MainProgressCreate(n, QString());
    int count = 0;
    for (int i = 0; i < n; ++i) {
        std::string why;
        RDKit::ROMol* mol = ReadRecord(*supplier, window, sd, size_t(i), &why);
        const std::string logged = rdkitErrors.Take();
        if (!logged.empty()) why += (why.empty() ? "" : "; ") + logged;
        if (!mol) {
            READ_TRACE("Error reading object %d in file %s\n", i, path.c_str());
            if (!why.empty()) READ_TRACE("record %d: %s\n", i, why.c_str());
            if (refused) refused(first + count, i);
            continue;
        }
        if (!why.empty()) READ_TRACE("record %d of file %s read in part: %s\n", i, path.c_str(), why.c_str());
        RDKit::ROMol*& slot = g_molStore[size_t(first + count)];
        delete slot;  // a slot past the objects belongs to nobody
        slot = mol;
        if (stored) stored(first + count, i);
        ++count;
        if (count % 100 == 0) {
            MainStatusText(QString::asprintf("Molecules read: %5d", first + count), 0);
            if (!MainProgressUpdate(first + count, QString())) break;
        }
    }
    MainProgressClose();
    return count;
}

// Moves the data fields to the object in one pass over the molecule's
// property list.  *badText receives the first field name whose name or
// value is not UTF-8 (the bytes are replaced all the same).
void MoveFields(int obj, RDKit::ROMol& mol, std::string* badText)
{
    QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
    RDKit::Dict& dict = mol.getDict();
    RDKit::STR_VECT computed;
    mol.getPropIfPresent(RDKit::detail::computedPropName, computed);
    RDKit::Dict::DataType& data = dict.getData();
    const bool nonPod = dict.getNonPODStatus();
    size_t kept = 0;
    std::string value;
    for (size_t k = 0; k < data.size(); ++k) {
        RDKit::Dict::Pair& pair = data[k];
        const bool isPrivate = !pair.key.empty() && pair.key[0] == '_';
        if (isPrivate || std::find(computed.begin(), computed.end(), pair.key) != computed.end()) {
            if (kept != k) data[kept] = std::move(pair);
            ++kept;
            continue;
        }
        value.clear();
        try {
            RDKit::rdvalue_tostring(pair.val, value);
        } catch (...) {
            value.clear();
        }
        if (pair.key == "FocusTime") {
            g_objViewTime[size_t(obj)] = ViewTimeFromText(value);
        } else if (!value.empty()) {
            if (badText && badText->empty() && (!IsUtf8(pair.key) || !IsUtf8(value))) *badText = pair.key;
            props[QString::fromStdString(pair.key)] = QString::fromStdString(value);
        }
        if (nonPod) RDKit::RDValue::cleanup_rdvalue(pair.val);
    }
    data.resize(kept);
}

RDKit::ROMol* ObjectMolecule(int obj)
{
    RDKit::ROMol* mol = obj >= 0 && size_t(obj) < g_molStore.size() ? g_molStore[size_t(obj)] : nullptr;
    if (!mol || obj >= g_objCount || size_t(obj) >= g_objAttribs.size()) return nullptr;
    return mol;
}

// The table holds at least n rows: the opener made it ready, or it is made
// here, once.
void TableReadyFor(int old, int n)
{
    if (g_objAttribs.size() >= size_t(n) && g_objAttribsChanged.size() >= size_t(n)) return;
    if (old > 0) {
        ObjectTableGrow(n);
        if (g_objAttribs.size() < size_t(n)) g_objAttribs.resize(size_t(n));
    } else {
        g_objAttribs.assign(size_t(n), {});
        ObjectTableAlloc(n);
    }
}

}  // namespace

int SDFileCount(const QString& path)
{
    const std::string p = path.toStdString();
    SdFileHandle file;
    // An empty file, like a missing one, is one RDKit's supplier cannot open.
    if (file.Open(p) && file.Key().size > 0) {
        CountedFile& counted = LastCounted();
        LineReader lines(&file);
        counted.starts = ScanRecords(lines);
        counted.path = p;
        counted.key = file.Key();
        return int(counted.starts.size());
    }
    std::printf("file not readable %s\n", p.c_str());
    std::fflush(stdout);
    return -1;
}

bool SDFileReadable(const QString& path, QString* why)
{
    const auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return false;
    };
    const auto tr = [](const char* text) { return QCoreApplication::translate("", text); };
    const QFileInfo info(path);
    if (!info.exists()) return refuse(tr("the file does not exist"));
    if (info.isDir()) return refuse(tr("it is a folder, not a data file"));
    SdData sd;
    if (!sd.file.Open(path.toStdString())) {
        const int error = errno;
        if (!info.isFile()) return refuse(tr("it is not a regular file"));
        return refuse(tr("the file cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (sd.file.Key().size <= 0) return refuse(tr("the file is empty"));

    LineReader lines(&sd.file);
    RecordScanner scanner(lines);
    std::streampos start;
    if (!scanner.Next(start)) return refuse(tr("it holds no molecule record"));
    sd.starts.push_back(start);
    // What RDKit says of the records tried is the reading's to trace.
    RdkitErrorCapture quiet;
    for (;;) {
        std::streampos next;
        const bool more = scanner.Next(next);
        sd.size = more ? size_t(std::streamoff(next)) : size_t(sd.file.Key().size);
        const size_t i = sd.starts.size() - 1;
        WindowBuf window;
        if (sd.Load(i, window)) {
            std::istream stream(&window);
            std::unique_ptr<RDKit::ROMol> mol;
            try {
                const std::unique_ptr<RDKit::SDMolSupplier> supplier = SupplierOver(stream, sd);
                std::string ignored;
                mol.reset(ReadRecord(*supplier, window, sd, i, &ignored));
            } catch (...) {
            }
            quiet.Take();
            if (mol) return true;
        }
        if (!more) break;
        sd.starts.push_back(next);
    }
    DEBUG_TRACE("file %s: none of its %d records reads as a molecule\n", path.toUtf8().constData(),
                int(sd.starts.size()));
    return refuse(sd.starts.size() == 1
                          ? tr("its one record cannot be read as a molecule (it may be no SD file, or be cut short)")
                          : tr("none of its %1 records can be read as a molecule (it may be no SD file, or be cut "
                               "short)")
                                    .arg(sd.starts.size()));
}

int ReadMoleculeFile(const QString& path, int first)
{
    const std::string p = path.toStdString();
    if (first < 0) {
        DEBUG_TRACE("ReadMoleculeFile! %d\n", first);
        return 0;
    }
    SdData sd;
    if (!LoadSdFile(p, sd)) {
        DEBUG_TRACE("file not readable %s\n", p.c_str());
        return 0;
    }
    return ReadRecords(sd, p, first, nullptr);
}

int Pg_ReadSDFile(const QString& path, bool multipleFiles)
{
    if (path.isEmpty()) return 0;
    const std::string p = path.toStdString();
    const int old = std::max(g_objCount, 0);

    const QString title = g_builtinColumns.value(10, QStringLiteral(" Title"));
    const QString index = QStringLiteral(" index");
    const QString sourceFile = QStringLiteral("SourceFile");
    const QString protect = QStringLiteral("PROTECT");
    const float k = g_colorMode ? 0.45f : 0.4f;
    int badRecord = -1;
    std::string badField;

    SdData sd;
    int count = 0;
    if (LoadSdFile(p, sd)) {
        bool tableReady = false;
        // Each object is finished right after its record is read.
        // The refused record's bytes are the ones just tried.
        auto keepRefused = [&](int at, int) { g_refusedRecords.push_back({at, sd.record}); };
        count = ReadRecords(sd, p, old, [&](int f, int record) {
            if (!tableReady) {
                TableReadyFor(old, old + int(sd.starts.size()));
                tableReady = true;
            }
            g_objCount = f + 1;
            if (f % 100 == 0) MainStatusText(QString::asprintf("Properties read: %5d", f), 0);
            RDKit::ROMol& mol = *g_molStore[size_t(f)];
            std::string rawName;
            mol.getPropIfPresent(RDKit::common_properties::_Name, rawName);
            std::string bad;
            MoveFields(f, mol, &bad);
            if (bad.empty() && !IsUtf8(rawName)) bad = "(name line)";
            if (!bad.empty() && badRecord < 0) {
                badRecord = record;
                badField = bad;
            }

            QMap<QString, QString>& props = g_objAttribs[size_t(f)];
            if (multipleFiles) props[sourceFile] = path;
            ObjAtomSelectionNew(f);
            ObjCenterReplaced(f, k);
            g_bondUnit[f] = ObjBondUnit(f);
            g_objIs3D[f] = ObjIs3D(f) ? 1 : 0;
            if (props.contains(protect)) g_objProtected[f] = 1;
            const QString name = QString::fromStdString(rawName);
            g_objLabel[2][f] = name;
            if (!name.isEmpty()) props[title] = name;
            g_objList[f] = -1;
            props[index] = QString::number(f);
        }, keepRefused);
    } else {
        DEBUG_TRACE("file not readable %s\n", p.c_str());
    }
    if (badRecord >= 0)
        DEBUG_TRACE("file %s: text that is not UTF-8 was replaced, first in record %d, field %s\n", p.c_str(),
                    badRecord, QString::fromStdString(badField).toUtf8().constData());

    g_objCount = old + count;
    // The store keeps one slot more than the rows, as the table's growth leaves it.
    if (count > 0) MolStoreResize(g_objCount + 1);
    if (count == 0) {
        MainMessage(QCoreApplication::translate("", "Could not load Molecules..."));
        return 0;
    }
    return count;
}

void ObjPropsFromMol(int obj)
{
    RDKit::ROMol* mol = ObjectMolecule(obj);
    if (!mol) {
        DEBUG_TRACE("ObjPropsFromMol! %d\n", obj);
        return;
    }
    MoveFields(obj, *mol, nullptr);
}

float ObjCenter(int obj)
{
    if (obj < 0 || obj >= g_objCount) return 1.0f;
    RDKit::ROMol* mol = size_t(obj) < g_molStore.size() ? g_molStore[size_t(obj)] : nullptr;
    if (!mol || mol->getNumConformers() == 0) {
        DEBUG_TRACE("ObjCenter! %d\n", obj);
        return 1.0f;
    }
    RDKit::Conformer& conf = mol->getConformer();
    const unsigned atoms = mol->getNumAtoms();

    // Without heavy atoms the hydrogens, without atoms the origin: RDKit's
    // heavy-atom centroid of such a molecule is NaN.
    const RDGeom::Point3D c =
        atoms > 0 && conf.getNumAtoms() == atoms ? MolCentroid(*mol, conf) : RDGeom::Point3D(0, 0, 0);

    for (auto it = mol->beginConformers(); it != mol->endConformers(); ++it)
        for (RDGeom::Point3D& pos : (*it)->getPositions()) pos -= c;
    g_objCentroid[obj] = Vec3f(float(c.x), float(c.y), float(c.z));

    float r2 = 0.0f;
    for (const RDGeom::Point3D& pos : conf.getPositions()) {
        const float x = float(pos.x), y = float(pos.y), z = float(pos.z);
        r2 = std::max(r2, x * x + y * y + z * z);
    }
    // A radius too small to divide by: one atom, or every atom on the centroid.
    const float r = std::sqrt(r2);
    return r >= 1e-4f && std::isfinite(r) ? r : 1.0f;
}

RDKit::ROMol* MolFromSDString(const std::string& text, bool* hasRecord)
{
    SdData sd;
    sd.text = &text;
    sd.size = text.size();
    LineReader lines(text.data(), text.size());
    sd.starts = ScanRecords(lines);
    if (hasRecord) *hasRecord = !sd.starts.empty();
    if (sd.starts.empty()) {
        DEBUG_TRACE("no SD record in the text\n");
        return nullptr;
    }
    WindowBuf window;
    sd.Load(0, window);
    std::istream stream(&window);
    RDKit::ROMol* mol = nullptr;
    std::string why;
    try {
        mol = ReadRecord(*SupplierOver(stream, sd), window, sd, 0, &why);
    } catch (...) {
        why = "the text cannot be read";
    }
    if (!mol && !why.empty()) DEBUG_TRACE("SD text: %s\n", why.c_str());
    return mol;
}

bool ObjFromSDString(const std::string& text, int obj)
{
    if (obj < 0 || size_t(obj) >= g_molStore.size()) {
        DEBUG_TRACE("ObjFromSDString! %d\n", obj);
        return false;
    }
    bool hasRecord = false;
    RDKit::ROMol* mol = MolFromSDString(text, &hasRecord);
    if (!hasRecord) return false;
    g_molStore[size_t(obj)] = mol;
    // A new molecule: no offset of the old one's applies to it.
    if (obj < g_objCount) g_objCentroid[obj] = Vec3f();
    return mol != nullptr;
}
