/*
 * Turns fingerprints, and optionally chosen properties, into flat row-major feature rows, asks for
 * a cluster count, runs k-means++ or trains a self-organising map, and writes each result as
 * object attributes before regrouping by them. Every command first checks g_fingerprintsReady and
 * reads object counts from g_objCount or from FingerprintFeatures's row-to-object indices. The
 * writes for one command happen while a single UndoToolRun is alive. Long runs report progress
 * through KeepAlive, which reaches Pg_KeepAliveShow only after Pg_ClassifyInit has installed it as
 * g_keepAliveHook.
 */
#include "molspecific/PgClassify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include "KeepAlive/KeepAlive.h"
#include "Kmeans/Kmeans.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Similarity.h"
#include "PropListClass/PropKmeans.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTree.h"
#include "PropListClass/PropTypes.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Som/SomClass.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

namespace {

// The leading spaces are part of the property names, and removeOne in KmeanPropRows matches
// kFingerprint exactly.
const QString kFingerprint = QStringLiteral(" FINGERPRINT");
const QString kKmean = QStringLiteral(" Kmean");
const QString kKmeanP = QStringLiteral(" KmeanP");
const QString kSom = QStringLiteral("SOM");
const QString kSomScore = QStringLiteral("SOMscore");

// Translates with an empty context, unlike the "SirelMainClass" texts of the fingerprint-weight
// prompt.
QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// The integer of an answer, else the fallback; always within 1 .. n.
int ClusterCount(const QString& answer, bool accepted, int fallback, int n)
{
    // A typed value too large for long long fails to parse and gives the fallback. For example,
    // with n = 120, "500" gives 120, "0" gives 1 and "abc" gives the fallback.
    bool ok = false;
    const long long typed = answer.trimmed().toLongLong(&ok);
    const long long k = accepted && ok ? typed : fallback;
    return int(std::clamp<long long>(k, 1, n));
}

}  // namespace

// ---------------------------------------------------------------- keep-alive

namespace {

// Input events that were posted rather than read from the window system
// reach the event loop even when it leaves out user input: they are held
// while the keep-alive runs the loop and posted again afterwards, so they
// arrive, in order, once the long command has returned to the loop.
class HeldInput : public QObject {
public:
    // Returning true swallows the event. A copy is kept because the event passed in stays Qt's to
    // delete. Any other event type passes through untouched.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        QEvent* copy = nullptr;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: copy = new QKeyEvent(*static_cast<QKeyEvent*>(event)); break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: copy = new QMouseEvent(*static_cast<QMouseEvent*>(event)); break;
        case QEvent::Wheel: copy = new QWheelEvent(*static_cast<QWheelEvent*>(event)); break;
        default: return false;
        }
        // QPointer lets PostAgain see a target destroyed while the loop ran.
        m_held.push_back({QPointer<QObject>(target), copy});
        return true;
    }
    // Posts the copies in the order they were caught; postEvent takes ownership of each. A copy
    // whose target is gone is deleted instead.
    void PostAgain()
    {
        for (auto& [target, event] : m_held) {
            if (target)
                QCoreApplication::postEvent(target, event);
            else
                delete event;
        }
        m_held.clear();
    }

private:
    std::vector<std::pair<QPointer<QObject>, QEvent*>> m_held;
};

}  // namespace

// The filter is installed only around processEvents and removed before the stack-held filter is
// destroyed. Without an application object, only the status text is set.
void Pg_KeepAliveShow(const char* text)
{
    MainStatusText(QString::fromUtf8(text), 0);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    HeldInput held;
    app->installEventFilter(&held);
    // Window-system input is left queued by this flag. Posted input would still run, and the
    // filter holds it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    app->removeEventFilter(&held);
    held.PostAgain();
}

void Pg_ClassifyInit() { g_keepAliveHook = Pg_KeepAliveShow; }

void Pg_ProgressText(int sample, int radius)
{
    // Two ints fit in 64 bytes; snprintf would cut anything longer.
    char text[64];
    std::snprintf(text, sizeof text, "sample:%d radius:%d", sample, radius);
    KeepAlive(text);
}

// ---------------------------------------------------------------- k-means on fingerprints

void Pg_KmeanFinger()
{
    if (!g_fingerprintsReady) return;
    std::vector<float> rows;
    std::vector<int> indices;
    // The rows come back n × d row-major, and indices maps row r to its object.
    const int d = FingerprintFeatures(rows, indices, 1.0f);
    const int n = int(indices.size());
    if (n == 0 || d < 1) return;

    // The prompt offers what a cancel gives.
    const int fallback = n / 10 + 1;
    QString answer;
    const bool accepted = MainTextInput(answer, Tr("Kmean"), Tr("Please enter the number of clusters:"),
                                        QString::number(fallback));
    const int k = ClusterCount(answer, accepted, fallback, n);

    std::vector<int> cluster(size_t(n), 0);
    // The cluster vector is indexed by row, not by object.
    KmeansPlusPlus(n, k, d, rows.data(), 2, nullptr, cluster.data());
    const UndoToolRun run(Tr("Kmean"));
    // Only objects with a fingerprint get " Kmean"; the others keep their old value.
    for (int r = 0; r < n; ++r)
        ObjectSetAttribforLoop(indices[size_t(r)], kKmean, QString::number(cluster[size_t(r)]), true, true);
    PropListAdd(kKmean, true);
    PropListInvalidateType(kKmean);
    ObjectRecluster(kKmean, 7);
}

// ---------------------------------------------------------------- k-means on properties

void Pg_KmeanPropDialog(QWidget* parent)
{
    // The fingerprint is offered as a pseudo-property ahead of the real ones.
    QStringList available{kFingerprint};
    available += PropListNames(true);
    PropSelectorDialog chooser(available, QStringList(), Tr("Properties not used for kmean"),
                               Tr("Properties used for kmean"), Tr("Choose properties for kmean"), parent);
    if (ModalScript::Exec(&chooser) != QDialog::Accepted) return;
    // A null hiddenTree gives an empty list, which goes to the property list's own k-means.
    const QStringList chosen =
        chooser.hiddenTree ? PropTreeLeafTitles(chooser.hiddenTree->children()) : QStringList();
    if (!chosen.contains(kFingerprint)) {
        PropListKmeans(chosen, false);
        return;
    }
    QString answer;
    float weight = 1.0f;
    if (MainTextInput(answer, QCoreApplication::translate("SirelMainClass", "Fingerprints"),
                      QCoreApplication::translate("SirelMainClass", "Please enter Weight for fingerprints (>0-1024)"),
                      QCoreApplication::translate("SirelMainClass", "70"))) {
        // A cancelled or unreadable answer, or 0, keeps weight 1, not the 70 the prompt offers. A
        // negative number is taken as typed.
        bool ok = false;
        const float typed = answer.trimmed().toFloat(&ok);
        // "nan" and "inf" read as numbers but would make every row unusable.
        if (ok && typed != 0 && std::isfinite(typed)) weight = typed;
    }
    KmeanPropFinger(chosen, weight);
}

// The properties are taken by value, so removeOne below leaves the caller's list as it was.
int KmeanPropRows(QStringList properties, float weight, std::vector<float>& rows)
{
    rows.clear();
    if (!g_fingerprintsReady) return 0;
    properties.removeOne(kFingerprint);
    const int n = std::max(g_objCount, 0);

    // The columns are indexed [object][property], in the order of properties.
    std::vector<std::vector<float>> columns = PropListKmeansPoints(properties, false);
    // Dates count in milliseconds here (the property list's own k-means
    // divides them by their range); the standardising evens the scale out.
    const std::vector<int> live = ObjectsLiveShown();
    for (int c = 0; c < properties.size(); ++c) {
        const QString& name = properties[c];
        if (!g_propList.IsRegistered(name)) continue;
        const int type = g_propList.GetType(name, false);
        // Every type from PROP_DATES to PROP_TIME is read as a date-time.
        if (type < PROP_DATES || type > PROP_TIME) continue;
        for (int obj : live) {
            const QDateTime t = PropListDateValue(name, obj);
            // A missing or invalid date counts as 0 ms.
            columns[size_t(obj)][size_t(c)] = t.isValid() ? float(t.toMSecsSinceEpoch()) : 0.0f;
        }
    }
    ZScoreNormalize(columns);

    std::vector<float> features;
    std::vector<int> indices;
    const int fd = FingerprintFeatures(features, indices, weight);
    if (!g_fingerprintsReady) return 0;  // the file turned out short
    const int p = int(properties.size());
    const int d = p + fd;
    // With no objects, d is still returned but rows stays empty; KmeanPropFinger checks n itself.
    if (n == 0 || d == 0) return d;
    rows.assign(size_t(n) * size_t(d), 0.0f);
    for (int obj = 0; obj < n; ++obj)
        std::copy_n(columns[size_t(obj)].data(), p, rows.data() + size_t(obj) * size_t(d));
    for (size_t r = 0; r < indices.size(); ++r) {
        const int obj = indices[r];
        if (obj < 0 || obj >= n) continue;
        // For example, with p = 3 and fd = 4 (d = 7), object 5's row starts at 35 and its
        // fingerprint fills 38 to 41.
        std::copy_n(features.data() + r * size_t(fd), fd, rows.data() + size_t(obj) * size_t(d) + p);
    }
    return d;
}

void KmeanPropFinger(QStringList properties, float weight)
{
    if (!g_fingerprintsReady) return;
    std::vector<float> rows;
    const int d = KmeanPropRows(properties, weight, rows);
    const int n = std::max(g_objCount, 0);
    if (n == 0 || d < 1) return;

    // n / 10 can be 0, for example with n = 7; ClusterCount then raises it to 1.
    const QString offered = QString::number(n / 10);
    DebugTrace(__FILE__, "KmeanPropFinger", __LINE__, "%d %s\n", n / 10, offered.toUtf8().constData());
    QString answer;
    MainTextInput(answer, Tr("Number of Clusters?"), QString(), offered);
    // Accepted or not: a cancelled prompt gives the default.
    const int k = ClusterCount(answer, true, n / 10, n);

    std::vector<int> cluster(size_t(n), 0);
    KmeansPlusPlus(n, k, d, rows.data(), 2, nullptr, cluster.data());
    const UndoToolRun run(Tr("Kmean"));
    // Clustering ran over all n objects, but only live shown objects get " KmeanP", looked up by
    // object number.
    for (int obj : ObjectsLiveShown()) ObjectSetAttribforLoop(obj, kKmeanP, QString::number(cluster[size_t(obj)]), true, true);
    PropListAdd(kKmeanP, true);
    PropListInvalidateType(kKmeanP);
    ObjectRecluster(kKmeanP, 7);
}

// ---------------------------------------------------------------- self-organising map

void Pg_SomClassify()
{
    if (!g_fingerprintsReady) return;
    std::vector<float> rows;
    std::vector<int> indices;
    const int d = FingerprintFeatures(rows, indices, 1.0f);
    const int n = int(indices.size());
    if (n == 0) return;

    // Fewer than four rows make a side of 0: one cell takes them all.
    const int side = std::max(1, int(std::sqrt(float(n) * 0.25f)));
    std::vector<std::vector<float>> samples(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        samples[size_t(r)].assign(rows.begin() + std::ptrdiff_t(r) * d, rows.begin() + std::ptrdiff_t(r + 1) * d);
    // The samples now hold their own copies, so the flat buffer's memory is released before
    // training.
    std::vector<float>().swap(rows);

    SomClass map;
    map.Build(side, side, d);
    map.Train(samples);
    const UndoToolRun run(Tr("SOM"));
    for (int r = 0; r < n; ++r) {
        int a = 0, b = 0;
        // The unit's coordinates come back through a and b, and its score is the return value.
        const float s = map.BestMatchingUnit(samples[size_t(r)], a, b);
        const int obj = indices[size_t(r)];
        ObjectSetAttrib(obj, kSom, QString::number(a) + ' ' + QString::number(b), true, true);
        // The score is written with six significant digits.
        ObjectSetAttrib(obj, kSomScore, QString::number(s, 'g', 6), true, true);
    }
    ObjectRecluster(kSom, 7);
    // The map is cleared only after every object's result has been written and the objects
    // regrouped.
    map.Clear();
}
