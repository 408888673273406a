// Commands that compute molecular properties: the six drug-likeness rule
// filters (an object that breaks the rule gets the filtered flag the
// property filters use), ligand efficiency into "LigandEfficiency", and the
// activity cliffs (SALI) of close neighbour pairs into "sali", "saliSim" and
// "saliCliff", after which the objects are regrouped by "sali".
//
// Descriptors are computed on a sanitised copy of the object's molecule; an
// object without a molecule, or whose copy RDKit refuses, costs one trace
// line "RuleFilterApply! <object>" / "ObjLigandEfficiency! <object>": it
// fails every rule and gets no efficiency.  No RDKit types here.
#pragma once

#include <QString>

class QWidget;

// What the rules read, at the precision they compare.
struct RuleDescriptors {
    float mw = 0;        // exact mass with the implicit hydrogens
    double logP = 0;     // Crippen, hydrogens included
    float mr = 0;        // Crippen molar refractivity
    int hbd = 0, hba = 0;
    int rotatable = 0;
    int atoms = 0;       // implicit hydrogens included
    float tpsa = 0;      // without sulphur and phosphorus
    float charge = 0;    // total formal charge
    int heavy = 0;
    int rings = 0;       // smallest set of smallest rings
};

// Rules 0 "Lipinski Filter", 1 "Ghose Filter", 2 "Veber Filter",
// 3 "REOS Filter", 4 "Ruleof3 Filter", 5 "DrugLike Filter".
constexpr int kRuleCount = 6;
// True when the values break the rule (false for a rule outside 0 .. 5).
bool RuleFails(int rule, const RuleDescriptors& d);
// The object's descriptors; false (with the trace line) when it has none.
bool ObjRuleDescriptors(int obj, RuleDescriptors& out, const char* caller);

// Sets the filtered flag of every live, unhidden object by the rule (under
// the progress dialog; "Stop" leaves the rest); then the view changed.
void RuleFilterApply(int rule);
// Clears the filtered flag of every live, unhidden object; the property
// filter rules stay.
void RuleFilterClear();

// "Ligand Efficiency": asks the activity (IC50) property and its unit.
void Pg_LigandEfficiencyDialog(QWidget* parent);
// "LigandEfficiency" = ln(value x factor) x (-a x 300) / heavy atoms (-1
// without one), 3 decimals, for every live object whose value of the
// property reads as a number; the others are left as they are.
void ObjLigandEfficiency(float a, const QString& property, float factor);

// "SALI": asks the pIC50 property.
void Pg_SaliDialog(QWidget* parent);
// Pairs each free object that has an activity with its free neighbours
// (among its 10 nearest) of similarity above 0.8 and activity differing by
// more than 1, writes the pairs and regroups every object by "sali".
void Pg_Sali(const QString& property);
