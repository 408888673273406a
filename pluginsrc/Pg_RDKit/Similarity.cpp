#include "Pg_RDKit/Similarity.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include <DataStructs/ExplicitBitVect.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgClassify.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

static_assert(sizeof(boost::dynamic_bitset<>::block_type) == sizeof(uint64_t), "64-bit blocks");

namespace {

constexpr int16_t kNever = 2048;  // above any count of bits in common

PackedFingerprints s_packed;

bool HasPopcnt()
{
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}

// A similarity c / u as two counts; both fingerprints empty count as 1 / 1.
struct Ratio {
    int c = 0;
    int u = 1;
    double Value() const { return double(c) / double(u); }
};

inline Ratio MakeRatio(int a, int b, int c)
{
    const int u = a + b - c;
    return u == 0 ? Ratio{1, 1} : Ratio{c, u};
}

// Similarities compare exactly on the counts: two fractions of denominators
// up to 2048 that differ do so far above double rounding, so this order is
// the order of the divided doubles.
inline bool Less(const Ratio& x, const Ratio& y) { return x.c * y.u < y.c * x.u; }

[[gnu::always_inline]] inline int Common(const uint64_t* a, const uint64_t* b)
{
    int c = 0;
    for (int k = 0; k < kPackedWords; ++k) c += __builtin_popcountll(a[k] & b[k]);
    return c;
}

// ---- the scans, built twice: with the POPCNT instruction and without.

struct Ranked {
    Ratio r;
    int obj;
};
// Higher similarity first; ties from the highest object down.
inline bool Before(const Ranked& x, const Ranked& y)
{
    const int l = x.r.c * y.r.u, rr = y.r.c * x.r.u;
    return l != rr ? l > rr : x.obj > y.obj;
}

// The highest similarity a fingerprint of b bits can have with one of a.
inline Ratio Bound(int a, int b)
{
    const int high = std::max(a, b);
    return high == 0 ? Ratio{1, 1} : Ratio{std::min(a, b), high};
}

// The count best against ref (a bits), best first.  The counts are visited
// from a outwards, the closest first; a side ends once its bound falls
// below the last one kept, as every count beyond it then does.
[[gnu::always_inline]] inline void TopBody(const uint64_t* ref, int a, int count, std::vector<Ranked>& top)
{
    const uint64_t* words = s_packed.byCountWords.data();
    const int* objects = s_packed.byCountObject.data();
    const int* start = s_packed.countStart.data();
    top.clear();
    auto full = [&] { return int(top.size()) == count; };
    auto visit = [&](int b) {
        for (int p = start[b]; p < start[b + 1]; ++p) {
            const Ranked x{MakeRatio(a, b, Common(ref, words + size_t(p) * kPackedWords)), objects[p]};
            if (full()) {
                if (!Before(x, top.back())) continue;
                top.pop_back();
            }
            top.push_back(x);
            for (size_t k = top.size() - 1; k > 0 && Before(top[k], top[k - 1]); --k) std::swap(top[k], top[k - 1]);
        }
    };
    // A count whose bound equals the last kept can still tie with it.
    auto reachable = [&](int b) { return !full() || !Less(Bound(a, b), top.back().r); };
    visit(a);
    bool down = a > 0, up = a < kPackedNone - 1;
    for (int d = 1; down || up; ++d) {
        if (down) {
            if (a - d < 0 || !reachable(a - d))
                down = false;
            else
                visit(a - d);
        }
        if (up) {
            if (a + d > kPackedNone - 1 || !reachable(a + d))
                up = false;
            else
                visit(a + d);
        }
    }
}

// The grouping's leaders of the objects first .. last - 1 together: each
// earlier object's fingerprint is read once for the whole block.  minPass
// of an object gives, per bit count b, the fewest bits in common that pass
// (kNever when none can).  For each object the lowest passing similarity,
// ties to the lowest index; -1 none.
constexpr int kLeaderBlock = 64;
[[gnu::always_inline]] inline void LeaderBody(int first, int last, const int16_t* const* minPass, int* leaders,
                                              Ratio* best)
{
    const uint64_t* words = s_packed.words.data();
    const int* counts = s_packed.counts.data();
    const int m = last - first;
    uint64_t refs[kLeaderBlock * kPackedWords];
    int refCounts[kLeaderBlock];
    for (int j = 0; j < m; ++j) {
        std::copy_n(words + size_t(first + j) * kPackedWords, kPackedWords, refs + j * kPackedWords);
        refCounts[j] = counts[first + j];
        leaders[j] = -1;
    }
    for (int k = 0; k < last - 1; ++k) {
        const int b = counts[k];
        const uint64_t* wk = words + size_t(k) * kPackedWords;
        for (int j = std::max(0, k + 1 - first); j < m; ++j) {
            if (!minPass[j]) continue;
            const int need = minPass[j][b];
            if (need == kNever) continue;
            const int c = Common(refs + j * kPackedWords, wk);
            if (c < need) continue;
            const Ratio r = MakeRatio(refCounts[j], b, c);
            if (leaders[j] < 0 || Less(r, best[j])) {
                leaders[j] = k;
                best[j] = r;
            }
        }
    }
}

struct Hit {
    Ratio r;
    int position;
};

// The passing members at list positions from .. to - 1.
[[gnu::always_inline]] inline void PassingBody(const uint64_t* ref, int a, const int16_t* minPass, const int* members,
                                               int from, int to, std::vector<Hit>& hits)
{
    const uint64_t* words = s_packed.words.data();
    const int* counts = s_packed.counts.data();
    for (int p = from; p < to; ++p) {
        const int k = members[p];
        const int b = counts[k];
        if (minPass[b] == kNever) continue;
        const int c = Common(ref, words + size_t(k) * kPackedWords);
        if (c >= minPass[b]) hits.push_back(Hit{MakeRatio(a, b, c), p});
    }
}

__attribute__((target("popcnt"))) void TopHw(const uint64_t* ref, int a, int count, std::vector<Ranked>& top)
{
    TopBody(ref, a, count, top);
}
void TopSw(const uint64_t* ref, int a, int count, std::vector<Ranked>& top) { TopBody(ref, a, count, top); }

__attribute__((target("popcnt"))) void LeaderHw(int first, int last, const int16_t* const* minPass, int* leaders,
                                                 Ratio* best)
{
    LeaderBody(first, last, minPass, leaders, best);
}
void LeaderSw(int first, int last, const int16_t* const* minPass, int* leaders, Ratio* best)
{
    LeaderBody(first, last, minPass, leaders, best);
}

__attribute__((target("popcnt"))) void PassingHw(const uint64_t* ref, int a, const int16_t* minPass,
                                                  const int* members, int from, int to, std::vector<Hit>& hits)
{
    PassingBody(ref, a, minPass, members, from, to, hits);
}
void PassingSw(const uint64_t* ref, int a, const int16_t* minPass, const int* members, int from, int to,
               std::vector<Hit>& hits)
{
    PassingBody(ref, a, minPass, members, from, to, hits);
}

__attribute__((target("popcnt"))) int CommonHw(const uint64_t* a, const uint64_t* b) { return Common(a, b); }
int CommonSw(const uint64_t* a, const uint64_t* b) { return Common(a, b); }

// ---- helpers of the commands

int Objects() { return std::max(g_objCount, 0); }

const uint64_t* WordsOf(int obj) { return s_packed.words.data() + size_t(obj) * kPackedWords; }

// The object's packed fingerprint is there (the copy must be current).
bool HasFingerprint(int obj) { return obj >= 0 && obj < Objects() && s_packed.counts[size_t(obj)] != kPackedNone; }

// The fingerprints as the commands that check readiness need them: ready,
// loaded, and the packed copy current.  False when not ready, or when the
// read found the file short and withdrew the readiness.
bool ReadyAndLoaded()
{
    if (!g_fingerprintsReady) return false;
    if (!g_fingerprintsLoaded) FingerprintOpen();
    if (!g_fingerprintsReady) return false;
    FingerprintsPacked();
    return true;
}

// The threshold as the comparison uses it: t / 100 in double precision,
// stored in single precision.
double ThresholdValue(float percent) { return double(float(double(percent) / 100.0)); }

// c bits in common of c / u passes when c / u > t; u == 0 (both empty) is 1.
bool Passes(int c, int u, double t) { return u == 0 ? 1.0 > t : double(c) > t * double(u); }

// Per bit count a, the fewest bits in common that pass against b bits
// (index kPackedNone: never), made once per count.
class PassTables {
public:
    explicit PassTables(double threshold) : m_t(threshold), m_tables(kPackedNone) {}
    const int16_t* For(int a)
    {
        std::vector<int16_t>& table = m_tables[size_t(a)];
        if (table.empty()) {
            table.assign(kPackedNone + 1, kNever);
            for (int b = 0; b < kPackedNone; ++b) {
                // Passing grows with c: the first c of 0 .. min(a, b) that passes.
                int lo = 0, hi = std::min(a, b) + 1;
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (Passes(mid, a + b - mid, m_t))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                if (lo <= std::min(a, b)) table[size_t(b)] = int16_t(lo);
            }
        }
        return table.data();
    }

private:
    double m_t;
    std::vector<std::vector<int16_t>> m_tables;
};

QString SimilarityName() { return g_builtinColumns.value(0, QStringLiteral(" Similarity")); }
QString ScoreName() { return g_builtinColumns.value(1, QStringLiteral(" SimScore")); }

void SetLabels(int obj, const QString& leader, const QString& score)
{
    ObjectSetAttrib(obj, SimilarityName(), leader, true, true);
    ObjectSetAttrib(obj, ScoreName(), score, true, true);
}

QString Percent(const Ratio& r) { return QString::number(r.Value() * 100); }

// The similarity of two objects that both have a fingerprint.
Ratio RatioOf(int ref, int obj)
{
    const int c = PackedCommonBits(WordsOf(ref), WordsOf(obj));
    return MakeRatio(s_packed.counts[size_t(ref)], s_packed.counts[size_t(obj)], c);
}

// The count best against ref, best first; none when ref has no fingerprint.
std::vector<Ranked> Top(int ref, int count)
{
    std::vector<Ranked> top;
    if (!HasFingerprint(ref) || count <= 0) return top;
    const int n = Objects();
    const int a = s_packed.counts[size_t(ref)];
    if (count > 64) {
        // A long list: every object, then one sort.
        for (int obj = 0; obj < n; ++obj)
            if (HasFingerprint(obj)) top.push_back(Ranked{RatioOf(ref, obj), obj});
        std::sort(top.begin(), top.end(), Before);
        if (int(top.size()) > count) top.resize(size_t(count));
        return top;
    }
    top.reserve(size_t(count) + 1);
    if (HasPopcnt())
        TopHw(WordsOf(ref), a, count, top);
    else
        TopSw(WordsOf(ref), a, count, top);
    return top;
}

// The list as the multimap holds it when filled in the order given.
SimilarityList InMapOrder(const std::vector<std::pair<Ratio, int>>& inserted)
{
    std::vector<std::pair<Ratio, int>> sorted = inserted;
    using Entry = std::pair<Ratio, int>;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& x, const Entry& y) { return Less(x.first, y.first); });
    SimilarityList out;
    out.reserve(sorted.size());
    for (const auto& e : sorted) out.emplace_back(e.first.Value(), e.second);
    return out;
}

}  // namespace

int PackedCommonBits(const uint64_t* a, const uint64_t* b) { return HasPopcnt() ? CommonHw(a, b) : CommonSw(a, b); }

const PackedFingerprints& FingerprintsPacked()
{
    const int n = Objects();
    const unsigned generation = FingerprintStoreGeneration();
    if (s_packed.built && s_packed.generation == generation && int(s_packed.counts.size()) == n) return s_packed;
    s_packed.words.assign(size_t(n) * kPackedWords, 0);
    s_packed.counts.assign(size_t(n), kPackedNone);
    for (int obj = 0; obj < n && size_t(obj) < g_fingerprints.size(); ++obj) {
        const ExplicitBitVect* fp = g_fingerprints[size_t(obj)];
        if (!fp || fp->getNumBits() != kFingerprintBits) continue;
        boost::to_block_range(*fp->dp_bits, s_packed.words.begin() + ptrdiff_t(obj) * kPackedWords);
        s_packed.counts[size_t(obj)] = int(fp->getNumOnBits());
    }
    // The copy by count: a counting sort, stable in index.
    s_packed.countStart.assign(kPackedNone + 1, 0);
    for (int count : s_packed.counts)
        if (count != kPackedNone) ++s_packed.countStart[size_t(count) + 1];
    for (int b = 0; b < kPackedNone; ++b) s_packed.countStart[size_t(b) + 1] += s_packed.countStart[size_t(b)];
    const int filled = s_packed.countStart[kPackedNone];
    s_packed.byCountWords.assign(size_t(filled) * kPackedWords, 0);
    s_packed.byCountObject.assign(size_t(filled), -1);
    std::vector<int> next(s_packed.countStart.begin(), s_packed.countStart.end() - 1);
    for (int obj = 0; obj < n; ++obj) {
        const int count = s_packed.counts[size_t(obj)];
        if (count == kPackedNone) continue;
        const int p = next[size_t(count)]++;
        std::copy_n(s_packed.words.begin() + ptrdiff_t(obj) * kPackedWords, kPackedWords,
                    s_packed.byCountWords.begin() + ptrdiff_t(p) * kPackedWords);
        s_packed.byCountObject[size_t(p)] = obj;
    }
    s_packed.generation = generation;
    s_packed.built = true;
    return s_packed;
}

void FingerprintSelectSimilar(int ref)
{
    if (!ReadyAndLoaded()) return;
    for (const Ranked& x : Top(ref, 11)) ObjectSelect(x.obj);
}

void Pg_SelectNeighbors(int obj, bool append)
{
    if (obj < 0 || obj >= g_objCount) return;
    // One undo step, the cleared selection included.
    UndoMacroBegin(append ? QCoreApplication::translate("", "append 10 closest neighbors")
                          : QCoreApplication::translate("", "select 10 closest neighbors"));
    if (!append) ObjectClearSelection();
    FingerprintSelectSimilar(obj);
    UndoMacroEnd();
}

SimilarityList FingerprintNearest(int ref, int count)
{
    if (!ReadyAndLoaded()) return SimilarityList();
    std::vector<std::pair<Ratio, int>> inserted;
    for (const Ranked& x : Top(ref, count)) inserted.emplace_back(x.r, x.obj);
    return InMapOrder(inserted);
}

SimilarityList FingerprintSimRange(int ref, int start, int end)
{
    FingerprintsPacked();
    std::vector<std::pair<Ratio, int>> inserted;
    if (!HasFingerprint(ref)) return SimilarityList();
    for (int obj = std::max(start, 0); obj < std::min(end, Objects()); ++obj)
        if (HasFingerprint(obj)) inserted.emplace_back(RatioOf(ref, obj), obj);
    return InMapOrder(inserted);
}

SimilarityList FingerprintSimList(int ref, int start, const std::vector<int>& list)
{
    FingerprintsPacked();
    std::vector<std::pair<Ratio, int>> inserted;
    if (!HasFingerprint(ref)) return SimilarityList();
    for (size_t p = size_t(std::max(start, 0)); p < list.size(); ++p)
        if (HasFingerprint(list[p])) inserted.emplace_back(RatioOf(ref, list[p]), list[p]);
    return InMapOrder(inserted);
}

int FingerprintFeatures(std::vector<float>& rows, std::vector<int>& indices, float weight)
{
    rows.clear();
    indices.clear();
    FingerprintOpen();
    // Not ready: a pass may be writing the store.
    if (!g_fingerprintsReady) return 0;
    const int d = int(kFingerprintBits);
    size_t n = 0;
    for (const ExplicitBitVect* fp : g_fingerprints)
        if (fp && fp->getNumBits() == kFingerprintBits) ++n;
    rows.reserve(n * size_t(d));
    indices.reserve(n);
    std::vector<uint64_t> blocks(kPackedWords);
    for (size_t i = 0; i < g_fingerprints.size(); ++i) {
        const ExplicitBitVect* fp = g_fingerprints[i];
        if (!fp || fp->getNumBits() != kFingerprintBits) continue;
        boost::to_block_range(*fp->dp_bits, blocks.begin());
        for (int j = 0; j < d; ++j) rows.push_back((blocks[size_t(j) / 64] >> (j % 64) & 1) ? 1.0f : 0.0f);
        indices.push_back(int(i));
        const int count = int(indices.size());
        if (count % 100 == 0) Pg_ProgressText(count, count);
    }
    if (indices.empty()) return d;

    // Column means and deviations in single precision, summed in row order.
    const int rowsCount = int(indices.size());
    std::vector<float> mean(size_t(d), 0.0f), deviation(size_t(d), 0.0f);
    for (int r = 0; r < rowsCount; ++r) {
        const float* row = rows.data() + size_t(r) * size_t(d);
        for (int j = 0; j < d; ++j) mean[size_t(j)] += row[j];
    }
    for (float& m : mean) m /= float(rowsCount);
    for (int r = 0; r < rowsCount; ++r) {
        const float* row = rows.data() + size_t(r) * size_t(d);
        for (int j = 0; j < d; ++j) {
            const float x = row[j] - mean[size_t(j)];
            deviation[size_t(j)] += x * x;
        }
    }
    for (float& s : deviation) s = std::sqrt(s / float(rowsCount));
    for (int r = 0; r < rowsCount; ++r) {
        float* row = rows.data() + size_t(r) * size_t(d);
        for (int j = 0; j < d; ++j) {
            const float s = deviation[size_t(j)];
            if (s != 0.0f) row[j] = (row[j] - mean[size_t(j)]) / (float(d) * s / weight);
        }
    }
    return d;
}

struct SimilarityLeaderScan::Tables {
    PassTables tables;
    int first = -1, last = -1;  // the block computed
    int leaders[kLeaderBlock];
    Ratio best[kLeaderBlock];
};

SimilarityLeaderScan::SimilarityLeaderScan(float threshold)
    : m_tables(new Tables{PassTables(ThresholdValue(threshold))})
{
    FingerprintsPacked();
}

SimilarityLeaderScan::~SimilarityLeaderScan() = default;

int SimilarityLeaderScan::Leader(int obj, double* similarity)
{
    if (!HasFingerprint(obj)) return -1;
    Tables& t = *m_tables;
    if (obj < t.first || obj >= t.last) {
        t.first = obj;
        t.last = std::min(obj + kLeaderBlock, Objects());
        const int16_t* minPass[kLeaderBlock];
        for (int j = 0; j < t.last - t.first; ++j)
            minPass[j] = HasFingerprint(t.first + j) ? t.tables.For(s_packed.counts[size_t(t.first + j)]) : nullptr;
        if (HasPopcnt())
            LeaderHw(t.first, t.last, minPass, t.leaders, t.best);
        else
            LeaderSw(t.first, t.last, minPass, t.leaders, t.best);
    }
    const int j = obj - t.first;
    if (t.leaders[j] >= 0 && similarity) *similarity = t.best[j].Value();
    return t.leaders[j];
}

void Pg_SimilarityGroups(float threshold)
{
    if (!g_fingerprintsReady) return;
    if (g_fingerprintsReload) FingerprintOpen();
    if (!g_fingerprintsReady) return;  // the read found the file short
    const int n = Objects();
    if (n == 0) return;
    SimilarityLeaderScan scan(threshold);
    MainProgressCreate(n - 1, QString());
    SetLabels(0, QStringLiteral("0"), QStringLiteral("100"));
    for (int i = 1; i < n; ++i) {
        if (i % 10 == 0 && !MainProgressUpdate(i, QString())) break;
        double s = 0;
        const int k = scan.Leader(i, &s);
        if (k >= 0)
            SetLabels(i, ObjectGetAttrib(k, SimilarityName()), QString::number(s * 100));
        else
            SetLabels(i, QString::number(i), QStringLiteral("100"));
    }
    MainProgressClose();
    g_fingerprintsReload = false;
}

void Pg_SubSimSearch(int group, float threshold)
{
    ClusterClass* g = group < 0 ? nullptr : ClusterGroupAt(group);
    // A super group's own members are those of its inner group.
    ClusterClass* cells = g && g->isSuper ? g->innerGroup : g;
    if (!cells || (cells != g && cells->memberCount <= 0)) {
        DebugTrace(__FILE__, "Pg_SubSimSearch", __LINE__, "SubSimSearch!\n");
        return;
    }
    if (!g_fingerprintsReady) return;
    MainStatusText(QStringLiteral("Create SubClusters"), 0);
    // The inner group keeps its cells: the split that follows compacts it.
    if (cells == g) g->Compact(true, true);
    std::vector<int> members;
    for (int slot = 0; slot <= cells->lastSlot; ++slot) {
        const int obj = cells->ObjectInSlot(slot);
        if (obj >= 0 && obj < g_objCount) members.push_back(obj);
    }
    if (g_fingerprintsReload) FingerprintOpen();
    if (!g_fingerprintsReady) return;  // the read found the file short
    FingerprintsPacked();
    std::vector<char> free(size_t(Objects()), 1);
    PassTables tables(ThresholdValue(threshold));
    std::vector<Hit> hits;
    const int m = int(members.size());
    MainProgressCreate(m, QString());
    for (int p = 0; p < m; ++p) {
        if (p % 10 == 0 && !MainProgressUpdate(p, QString())) break;
        const int v = members[size_t(p)];
        if (!free[size_t(v)]) continue;
        hits.clear();
        if (HasFingerprint(v)) {
            const int a = s_packed.counts[size_t(v)];
            const int16_t* minPass = tables.For(a);
            if (HasPopcnt())
                PassingHw(WordsOf(v), a, minPass, members.data(), p + 1, m, hits);
            else
                PassingSw(WordsOf(v), a, minPass, members.data(), p + 1, m, hits);
            // Lowest similarity first, equal ones in list order.
            std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return Less(x.r, y.r); });
        }
        int taken = 0;
        for (const Hit& h : hits) {
            const int f = members[size_t(h.position)];
            if (f == v) continue;
            free[size_t(f)] = 0;
            SetLabels(f, QString::number(v), Percent(h.r));
            ++taken;
        }
        if (taken > 0)
            SetLabels(v, QString::number(v), QStringLiteral("100"));
        else
            SetLabels(v, QString(), QString());
    }
    MainProgressClose();
    g_fingerprintsReload = false;
}

void Pg_GroupBySimilarity(QWidget* /*window*/, bool subGroup)
{
    QString text;
    if (!MainTextInput(text, QCoreApplication::translate("SirelMainClass", "Please enter Threshold"),
                       QCoreApplication::translate("SirelMainClass", "Threshold %"), QStringLiteral("70")))
        return;
    bool ok = false;
    const float t = text.trimmed().toFloat(&ok);
    if (!ok) return;
    if (subGroup)
        ClusterSplitBySimilarity(ClusterSelect, t);
    else
        ClusterGroupBySimilarity(t);
}
