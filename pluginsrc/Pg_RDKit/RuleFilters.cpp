/*
 * Computes drug-likeness descriptors on a sanitised copy of each object's stored molecule and
 * tests them against six fixed threshold rules, setting each object's filtered flag. It also
 * derives two activity measures from a numeric property the user picks in a shared chooser dialog:
 * ligand efficiency per heavy atom, and SALI pairs of similar fingerprint neighbours whose
 * activities differ. Results go to object attributes while an UndoToolRun is held. The new
 * property names are then registered with the property list.
 */
#include "Pg_RDKit/RuleFilters.h"

#include <cmath>
#include <memory>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <GraphMol/Descriptors/Crippen.h>
#include <GraphMol/Descriptors/Lipinski.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/Descriptors/MolSurf.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>

#include "Camera/Camera.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/Similarity.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// Deleted or hidden objects are passed over by the rule filter, its clearing and SALI.
bool Live(int obj) { return !g_objDeleted[obj] && !g_objHidden[obj]; }

// The property chooser of both dialogs: the shown properties, sorted, the
// first current; with units, the unit combo ("µM" current).  The chosen
// property, empty when cancelled or when there is none; unit gets the
// unit's index.
QString AskProperty(QWidget* parent, const QString& label, int* unit)
{
    // The dialog lives on the stack and owns every widget made below, so all of them go when the
    // function returns.
    QDialog dialog(parent);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* text = new QLabel(label, &dialog);
    text->setObjectName(QStringLiteral("label_3"));
    layout->addWidget(text);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ShowlistWidget"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    list->addItems(PropListNames(true));
    // The first of the data's own properties: those the program made
    // (" index" and the like, which sort first) hold no activity.
    for (int row = 0; row < list->count(); ++row) {
        const QString name = list->item(row)->text();
        // Program-made columns are skipped. When every row is one, no row is current, and OK with
        // nothing clicked returns an empty string.
        if (!name.startsWith(QLatin1Char(' ')) && !g_builtinColumns.contains(name)) {
            list->setCurrentRow(row);
            break;
        }
    }
    layout->addWidget(list);
    QComboBox* units = nullptr;
    if (unit) {
        units = new QComboBox(&dialog);
        units->setObjectName(QStringLiteral("combobox"));
        units->addItems({QStringLiteral("M"), QStringLiteral("mM"), QString::fromUtf8("µM"), QStringLiteral("nM")});
        // Index order is M, mM, µM, nM, so index 2 is µM; the caller turns the index i into the
        // factor 10^(-3i).
        units->setCurrentIndex(2);
        layout->addWidget(units);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (ModalScript::Exec(&dialog) != QDialog::Accepted) return QString();
    const QListWidgetItem* item = list->currentItem();
    if (!item) return QString();
    // The unit is written only on an accepted choice; otherwise the caller's value stays.
    if (unit) *unit = units->currentIndex();
    return item->text();
}

}  // namespace

// Bounds are strict or not per rule: rule 0 passes mw 500 and fails 501, while rule 5 already
// fails mw 400 and rotatable 5.
bool RuleFails(int rule, const RuleDescriptors& d)
{
    switch (rule) {
    case 0:
        return d.mw > 500 || d.logP > 5.0 || d.hbd > 5 || d.hba > 10;
    case 1:
        return d.mw < 160 || d.mw > 480 || d.logP < -0.4 || d.logP > 5.6 || d.atoms < 20 || d.atoms > 70 ||
               d.mr < 40 || d.mr > 130;
    case 2:
        return d.rotatable > 10 || d.tpsa > 140;
    case 3:
        return d.mw < 200 || d.mw > 500 || d.logP < -5.0 || d.logP > 5.0 || d.hbd > 5 || d.hba > 10 ||
               d.charge < -2 || d.charge > 2 || d.rotatable > 8 || d.heavy < 15 || d.heavy > 50;
    case 4:
        return d.mw > 300 || d.logP > 3.0 || d.hbd > 3 || d.hba > 3 || d.rotatable > 3;
    case 5:
        return d.mw >= 400 || d.rings < 1 || d.rotatable >= 5 || d.hbd > 5 || d.hba > 10 || d.logP >= 5.0;
    default:
        return false;
    }
}

// The stored molecule stays unsanitised because only the copy is changed. Any exception, including
// the one thrown for a missing molecule, ends in the single trace line and false, and out may then
// be partly filled.
bool ObjRuleDescriptors(int obj, RuleDescriptors& out, const char* caller)
{
    const RDKit::ROMol* stored = ObjMolecule(obj);
    try {
        if (!stored) throw std::runtime_error("no molecule");
        RDKit::RWMol mol(*stored);
        RDKit::MolOps::sanitizeMol(mol);
        out.mw = float(RDKit::Descriptors::calcExactMW(mol, false));
        double logP = 0, mr = 0;
        RDKit::Descriptors::calcCrippenDescriptors(mol, logP, mr, true, true);
        out.logP = logP;
        out.mr = float(mr);
        out.hbd = int(RDKit::Descriptors::calcNumHBD(mol));
        out.hba = int(RDKit::Descriptors::calcNumHBA(mol));
        out.rotatable = int(RDKit::Descriptors::calcNumRotatableBonds(mol));
        out.atoms = int(mol.getNumAtoms(false));
        out.tpsa = float(RDKit::Descriptors::calcTPSA(mol, true, false));
        int charge = 0;
        for (const RDKit::Atom* atom : mol.atoms()) charge += atom->getFormalCharge();
        out.charge = float(charge);
        out.heavy = int(mol.getNumHeavyAtoms());
        // findSSSR returns the number of rings it found.
        out.rings = RDKit::MolOps::findSSSR(mol);
        return true;
    } catch (...) {
        DebugTrace(__FILE__, caller, __LINE__, "%s! %d\n", caller, obj);
        return false;
    }
}

void RuleFilterApply(int rule)
{
    if (rule < 0 || rule >= kRuleCount) {
        DEBUG_TRACE("RuleFilterApply! rule %d\n", rule);
        return;
    }
    MainProgressCreate(g_objCount, QStringLiteral("Applying filter"));
    for (int obj = 0; obj < g_objCount; ++obj) {
        // The progress dialog is polled every 100 objects; Stop breaks out, and the later objects
        // keep their earlier flags.
        if (obj % 100 == 0) {
            if (!MainProgressUpdate(obj, QStringLiteral("Filtering"))) break;
            // Input goes to the progress dialog; no command may start meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (!Live(obj)) continue;
        RuleDescriptors d;
        const bool known = ObjRuleDescriptors(obj, d, "RuleFilterApply");
        // A molecule whose descriptors cannot be computed counts as failing, so it is filtered
        // too.
        g_objFiltered[obj] = !known || RuleFails(rule, d) ? 1 : 0;
    }
    MainProgressClose();
    // The view is marked changed even after Stop, so the flags already set are redrawn.
    g_camera.viewChanged = true;
}

void RuleFilterClear()
{
    for (int obj = 0; obj < g_objCount; ++obj)
        if (Live(obj)) g_objFiltered[obj] = 0;
    g_camera.viewChanged = true;
}

void Pg_LigandEfficiencyDialog(QWidget* parent)
{
    int unit = 0;
    const QString property = AskProperty(parent, Tr("Select IC50 property:"), &unit);
    if (property.isEmpty()) return;
    // For µM (index 2) the factor is 10^-6, so a value of 10 becomes 1e-5 before the logarithm.
    const float factor = std::pow(10.0f, -3.0f * float(unit));
    ObjLigandEfficiency(0.0019858775f, property, factor);
}

void ObjLigandEfficiency(float a, const QString& property, float factor)
{
    const QString name = QStringLiteral("LigandEfficiency");
    // Held for the whole function, so it spans every attribute write and the property-list updates
    // after the loop.
    const UndoToolRun run(Tr("Ligand Efficiency"));
    for (int obj = 0; obj < g_objCount; ++obj) {
        // Only deleted objects are skipped here; hidden ones get a value too.
        if (g_objDeleted[obj]) continue;
        const auto& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(property);
        if (it == props.constEnd()) continue;
        bool ok = false;
        const double value = it.value().toDouble(&ok);
        // A value that is not a number is skipped, and any earlier LigandEfficiency of that object
        // stays.
        if (!ok) continue;
        const RDKit::ROMol* mol = ObjMolecule(obj);
        if (!mol) {
            DebugTrace(__FILE__, "ObjLigandEfficiency", __LINE__, "ObjLigandEfficiency! %d\n", obj);
            continue;
        }
        int heavy = 0;
        // Only atomic number 1 is left out, so explicit hydrogens do not count and atoms of number
        // 0 do.
        for (const RDKit::Atom* atom : mol->atoms())
            if (atom->getAtomicNum() != 1) ++heavy;
        const float v = float(value);
        // Example with this caller's a, 10 µM and 25 heavy atoms: ln(1e-5) = -11.513, times
        // -0.59576 gives 6.859, and divided by 25 gives 0.274.
        const float efficiency = heavy != 0 ? std::log(v * factor) * (-a * 300.0f) / float(heavy) : -1.0f;
        ObjectSetAttribforLoop(obj, name, QString::number(efficiency, 'f', 3), true, true);
    }
    PropListAdd(name, true);
    PropListInvalidateType(name);
    MainInfoPopup(Tr("Ligand Efficiency done"), 1);
}

void Pg_SaliDialog(QWidget* parent)
{
    const QString property = AskProperty(parent, Tr("Select pIC50 property:"), nullptr);
    if (!property.isEmpty()) Pg_Sali(property);
}

void Pg_Sali(const QString& property)
{
    const int n = g_objCount;
    // A negative object count gives empty vectors and no work.
    std::vector<double> activity(size_t(std::max(n, 0)), 0.0);
    // free marks objects not yet written into any pair, whether as anchor or as neighbour.
    std::vector<char> hasActivity(activity.size(), 0), free(activity.size(), 1);
    for (int obj = 0; obj < n; ++obj) {
        if (!Live(obj)) continue;
        const auto& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(property);
        if (it == props.constEnd()) continue;
        bool ok = false;
        activity[size_t(obj)] = it.value().toDouble(&ok);
        // A value that fails to parse leaves activity 0 but hasActivity false, so it never pairs.
        hasActivity[size_t(obj)] = ok;
    }

    const QString sali = QStringLiteral("sali"), saliSim = QStringLiteral("saliSim"),
                  saliCliff = QStringLiteral("saliCliff");
    // Journalled, so a resumed session regroups by values it holds.
    auto write = [&](int obj, int anchor, double similarity, double cliff) {
        ObjectSetAttribforLoop(obj, sali, QString::number(anchor), true, true);
        ObjectSetAttribforLoop(obj, saliSim, QString::number(similarity, 'f', 3), true, true);
        ObjectSetAttribforLoop(obj, saliCliff, QString::number(cliff, 'f', 3), true, true);
    };
    const UndoToolRun run(Tr("SALI"));
    MainProgressCreate(n - 1, QString());
    for (int i = 0; i < n; ++i) {
        // An object already taken as someone's neighbour is never an anchor itself.
        if (!Live(i) || !hasActivity[size_t(i)] || !free[size_t(i)]) continue;
        const SimilarityList nearest = FingerprintNearest(i, 10);
        for (auto it = nearest.rbegin(); it != nearest.rend(); ++it) {
            const double s = it->first;
            const int h = it->second;
            // The negated comparison also rejects a NaN similarity.
            if (h == i || h < 0 || h >= n || !free[size_t(h)] || !hasActivity[size_t(h)] || !(s > 0.8)) continue;
            const double d = std::fabs(activity[size_t(i)] - activity[size_t(h)]);
            if (!(d > 1.0)) continue;
            // Example: s = 0.9, d = 1.5 gives 1.5 / 0.1 = 15; identical fingerprints (s = 1) give
            // d × 100 instead of dividing by zero.
            const double cliff = s == 1.0 ? d * 100 : d / (1 - s);
            // The anchor is written once, on its first accepted neighbour, with its own index,
            // similarity 1 and cliff 10.
            if (free[size_t(i)]) write(i, i, 1.0, 10.0);
            free[size_t(i)] = 0;
            // The neighbour's "sali" is the anchor's index, so each pair group shares one value
            // for the regrouping below.
            write(h, i, s, cliff);
            free[size_t(h)] = 0;
        }
        // Stop ends the pairing early; pairs already written remain, and the regrouping still
        // runs.
        if (!MainProgressUpdate(i, QString())) break;
    }
    MainProgressClose();
    PropListAdd(sali, false);
    PropListAdd(saliSim, false);
    PropListAdd(saliCliff, false);
    PropListRefresh();
    ObjectRecluster(sali, 7);
}
