/*
 * Defines the plug-in's shared globals: built-in property names, data-set paths, readiness and
 * modified flags, and the element colour table. Pg_InitDefaults sets the plug-in's start-up
 * options, fills g_builtinColumns in a fixed order whose indices other code reads, and derives the
 * tag properties and their empty slots from it. The remaining hooks give fixed answers to the
 * core.
 */
#include "molspecific/PgHooks.h"

#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgClassify.h"
#include "molspecific/PgOptions.h"

// Its indices are fixed by the order of Pg_InitDefaults' two appends, four names and then seven.
QStringList g_builtinColumns;
std::vector<int> g_droppedObjects;
bool g_fingerprintsReady = false;
// 0 while a set is loaded, saved or perceived.
int g_setReady = 0;
bool g_setModified = false;

QString g_dataFile;
QString g_dataDir;
QString g_fingerprintPath;
QString g_outputPath;
QString g_scaffoldGrouping;
const QString g_fingerprintExt = QStringLiteral(".Rfp");
const QString g_fingerprintTitle = QStringLiteral("FingerPrints:");

// Indexed by atomic number. Entry 0 is the colour Pg_ElementColor gives to numbers outside 0..116.
const ElementColor g_elementColors[117] = {
    {0.07, 0.5, 0.7}, {1, 1, 1}, {0.85, 1, 1}, {0.8, 0.5, 1},  // 0
    {0.76, 1, 0}, {1, 0.71, 0.71}, {0, 0, 0}, {0.05, 0.05, 1},  // 4
    {1, 0.05, 0.05}, {0.7, 1, 1}, {0.7, 0.89, 0.96}, {0.67, 0.36, 0.95},  // 8
    {0.54, 1, 0}, {0.75, 0.65, 0.65}, {0.5, 0.6, 0.6}, {1, 0.5, 0},  // 12
    {1, 1, 0.19}, {0.12, 0.94, 0.12}, {0.5, 0.82, 0.89}, {0.56, 0.25, 0.83},  // 16
    {0.24, 1, 0}, {0.9, 0.9, 0.9}, {0.75, 0.76, 0.78}, {0.65, 0.65, 0.67},  // 20
    {0.54, 0.6, 0.78}, {0.61, 0.48, 0.78}, {0.88, 0.4, 0.2}, {0.94, 0.56, 0.63},  // 24
    {0.31, 0.82, 0.31}, {0.78, 0.5, 0.2}, {0.49, 0.5, 0.69}, {0.76, 0.56, 0.56},  // 28
    {0.4, 0.56, 0.56}, {0.74, 0.5, 0.89}, {1, 0.63, 0}, {0.65, 0.16, 0.16},  // 32
    {0.36, 0.72, 0.82}, {0.44, 0.18, 0.69}, {0, 1, 0}, {0.58, 1, 1},  // 36
    {0.58, 0.88, 0.88}, {0.45, 0.76, 0.79}, {0.33, 0.71, 0.71}, {0.23, 0.62, 0.62},  // 40
    {0.14, 0.56, 0.56}, {0.04, 0.49, 0.55}, {0, 0.41, 0.52}, {0.88, 0.88, 1},  // 44
    {1, 0.85, 0.56}, {0.65, 0.46, 0.45}, {0.4, 0.5, 0.5}, {0.62, 0.39, 0.71},  // 48
    {0.83, 0.48, 0}, {0.58, 0, 0.58}, {0.26, 0.62, 0.69}, {0.34, 0.09, 0.56},  // 52
    {0, 0.79, 0}, {0.44, 0.83, 1}, {1, 1, 0.78}, {0.85, 1, 0.78},  // 56
    {0.78, 1, 0.78}, {0.64, 1, 0.78}, {0.56, 1, 0.78}, {0.38, 1, 0.78},  // 60
    {0.27, 1, 0.78}, {0.19, 1, 0.78}, {0.12, 1, 0.78}, {0, 1, 0.61},  // 64
    {0, 0.9, 0.46}, {0, 0.83, 0.32}, {0, 0.75, 0.22}, {0, 0.67, 0.14},  // 68
    {0.3, 0.76, 1}, {0.3, 0.65, 1}, {0.13, 0.58, 0.84}, {0.15, 0.49, 0.67},  // 72
    {0.15, 0.4, 0.59}, {0.09, 0.33, 0.53}, {0.96, 0.93, 0.82}, {0.8, 0.82, 0.12},  // 76
    {0.71, 0.71, 0.76}, {0.65, 0.33, 0.3}, {0.34, 0.35, 0.38}, {0.62, 0.31, 0.71},  // 80
    {0.67, 0.36, 0}, {0.46, 0.31, 0.27}, {0.26, 0.51, 0.59}, {0.26, 0, 0.4},  // 84
    {0, 0.49, 0}, {0.44, 0.67, 0.98}, {0, 0.73, 1}, {0, 0.63, 1},  // 88
    {0, 0.56, 1}, {0, 0.5, 1}, {0, 0.42, 1}, {0.33, 0.36, 0.95},  // 92
    {0.47, 0.36, 0.89}, {0.54, 0.31, 0.89}, {0.63, 0.21, 0.83}, {0.7, 0.12, 0.83},  // 96
    {0.7, 0.12, 0.73}, {0.7, 0.05, 0.65}, {0.74, 0.05, 0.53}, {0.78, 0, 0.4},  // 100
    {0.8, 0, 0.35}, {0.82, 0, 0.31}, {0.85, 0, 0.27}, {0.88, 0, 0.22},  // 104
    {0.9, 0, 0.18}, {0.92, 0, 0.15}, {0.93, 0, 0.14}, {0.94, 0, 0.13},  // 108
    {0.95, 0, 0.12}, {0.96, 0, 0.11}, {0.97, 0, 0.1}, {0.98, 0, 0.09},  // 112
    {0.99, 0, 0.08},  // 116
};

std::vector<ElementColor> Pg_ElementColor(int z)
{
    // Atoms of numbers beyond the table draw as dummies.
    if (z < 0 || z > 116) z = 0;
    // A one-element vector holding the entry.
    return {g_elementColors[z]};
}

void Pg_InitDefaults()
{
    g_builtinColumns.clear();
    // These four take indices 0..3; the seven names appended below take 4..10.
    g_builtinColumns << QStringLiteral(" Similarity") << QStringLiteral(" SimScore") << QStringLiteral(" FocusTime")
                     << QStringLiteral(" Index");

    g_dOptions.fillSuperGroups = true;
    g_opt.tagToolbar = false;

    g_pgOptions.useChirality = false;
    g_pgOptions.useAromaticity = false;
    g_pgOptions.bgColor = QColor(255, 255, 255, 255);
    g_pgOptions.fgColor = QColor(150, 150, 150, 255);
    g_pgOptions.scaffoldColor = QColor(255, 0, 0, 255);
    g_pgOptions.imageSize = 128;
    g_pgOptions.molportTimeout = 60;

    DOptions& d = g_dOptions;
    d.molDrawStyle = 0;  // wire
    d.selectionStyle = 0;
    d.gridLines = 1;
    d.sceneFlagA = true;
    d.alwaysRefresh = true;
    d.sceneFlagC = false;
    d.moleculesOverSelection = true;
    d.sceneFlagI = true;
    d.sceneFlagJ = true;
    d.colorMarksOnTop = false;
    d.colorBarsInFront = true;
    d.hideHydrogens = 1;
    d.makeRoomAfterMove = true;
    d.makeRoomOnGrow = true;
    d.makeRoomWhileMoving = false;
    d.rectangleLasso = false;

    g_builtinColumns << QStringLiteral("Cluster") << QStringLiteral(" Tags1") << QStringLiteral(" Tags2")
                     << QStringLiteral(" Tags3") << QStringLiteral(" Tags4") << QStringLiteral(" Tags5")
                     << QStringLiteral(" Title");

    // Index 10 is " Title" and index 4 is "Cluster", so the toolbar property is the title and both
    // grouping properties are "Cluster".
    g_opt.toolbarProperty = g_builtinColumns[10];
    g_baseGroupProp = g_builtinColumns[4];
    g_groupByProperty = g_builtinColumns[4];

    // A case-sensitive match on "Tag" selects only the five " Tags" names of this list.
    for (const QString& name : qAsConst(g_builtinColumns))
        if (name.contains(QLatin1String("Tag"), Qt::CaseSensitive)) g_tagProperties << name;
    for (const QString& tag : qAsConst(g_tagProperties)) {
        QStringList texts;
        // Every tag property gets ten empty text slots.
        for (int k = 0; k < 10; ++k) texts << QString();
        g_tagSlots[tag] = texts;
    }
    // Long classifications and scaffold passes keep the window painted.
    Pg_ClassifyInit();
}

// Returning 0 leaves every scene event to the scene.
int Pg_EventHook(QEvent*) { return 0; }

// Journal indices are used unchanged as current object indices.
int Pg_LogObjectIndex(int obj) { return obj; }

QString Pg_HelpFileName() { return QStringLiteral("kestohelp.txt"); }

QString Pg_DataParentDir() { return g_dataDir + QStringLiteral("../"); }

// Answers -1 for every item.
int Pg_FlipflopItem(int) { return -1; }
