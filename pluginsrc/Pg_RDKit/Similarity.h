// Comparing the objects' fingerprints: an object's closest neighbours,
// similarity-ordered neighbour lists, the fingerprints as normalised feature
// rows for the classifications, and the two similarity groupings that label
// objects " Similarity" (their leader's index) and " SimScore" (percent).
// Pg_SimilarityGroups, Pg_SubSimSearch, Pg_GroupBySimilarity and
// Pg_SelectNeighbors, which the core calls, are declared with the hooks
// (molspecific/PgHooks.h).
//
// Similarity is RDKit's Tanimoto c / (a + b - c) of the bit counts, 1 when
// neither fingerprint has a bit set.  An object without a fingerprint (a null
// slot, or one past the store's end) is never compared: it is nobody's
// neighbour and gets no neighbours.  Every walk is a linear scan over a
// packed copy of the store, rebuilt when the store changes.  No RDKit types.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// (similarity, object) pairs in the order an ordered multimap from
// similarity to object would hold them: ascending similarity, equal
// similarities in the order they were inserted.
using SimilarityList = std::vector<std::pair<double, int>>;

// Selects the reference and its 10 most similar objects (ties from the
// highest index down); deleted and hidden ones use places unselected.
// Nothing when the fingerprints are not ready.
void FingerprintSelectSimilar(int ref);
// The count objects most similar to the reference, itself included, taken
// from the highest similarity down (ties from the highest index) and listed
// in that insertion order's multimap order.  Empty when the fingerprints are
// not ready or the reference has none.
SimilarityList FingerprintNearest(int ref, int count);
// The reference against the objects start .. end - 1 / against the list's
// objects from position start on, in index (list) order.  These two assume
// the store is loaded.
SimilarityList FingerprintSimRange(int ref, int start, int end);
SimilarityList FingerprintSimList(int ref, int start, const std::vector<int>& list);

// Every fingerprint as a normalised float row: bit j gives 1 or 0, then each
// column that is not constant becomes w (x - m) / (d s) with its mean m and
// standard deviation s.  rows holds the rows one after the other, indices
// the object of each row (a null slot gives none); returns the row length d
// (0 and nothing when the fingerprints are not ready).  Reports through
// Pg_ProgressText after every 100th row.
int FingerprintFeatures(std::vector<float>& rows, std::vector<int>& indices, float weight);

// The grouping over all objects' search for one object's leader: the
// earlier object of lowest similarity above the threshold (percent), ties
// to the lowest index; -1 when none passes or the object has no
// fingerprint.  Made with the store's packed copy current.
class SimilarityLeaderScan {
public:
    explicit SimilarityLeaderScan(float threshold);
    ~SimilarityLeaderScan();
    int Leader(int obj, double* similarity);

private:
    struct Tables;
    std::unique_ptr<Tables> m_tables;
};

// The packed copy of the store the scans walk: kPackedWords words per slot
// (zero for a slot without a fingerprint) and its set-bit count, with
// kPackedNone for no fingerprint; and the same fingerprints again ordered
// by set-bit count, then index, so a search can visit the counts that can
// still reach its best similarities first and stop at the bound
// min(a, b) / max(a, b).  Brought up to date by each call.
constexpr int kPackedWords = 16;
constexpr int kPackedNone = 1025;
struct PackedFingerprints {
    std::vector<uint64_t> words;
    std::vector<int> counts;
    std::vector<uint64_t> byCountWords;
    std::vector<int> byCountObject;
    std::vector<int> countStart;  // per count 0 .. 1024 its first position, then the end
    unsigned generation = 0;
    bool built = false;
};
const PackedFingerprints& FingerprintsPacked();
// Set bits in common of two packed fingerprints.
int PackedCommonBits(const uint64_t* a, const uint64_t* b);
