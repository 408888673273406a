// The toolbar combos: filling the property and group lists, showing a view's
// settings without reacting to them, and what each choice of the user does.
// While the window refills a list or selects an entry itself it sets its
// combo-refresh guard, and the reacting slots then return at once.
#include <algorithm>
#include <array>
#include <cmath>

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QToolButton>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"

namespace {

// Text widths from the advances of the characters, kept per character: a
// group list can hold tens of thousands of names, and shaping each one costs
// microseconds.  The sum differs from the shaped text by kerning alone; text
// beyond the Latin blocks, which shaping may change, is measured whole.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : m_metrics(font) { m_latin.fill(-1); }
    int Width(const QString& text)
    {
        int width = 0;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u >= kLatinEnd) return m_metrics.horizontalAdvance(text);
            int& advance = m_latin[u];
            if (advance < 0) advance = m_metrics.horizontalAdvance(c);
            width += advance;
        }
        return width;
    }
    int Exact(const QString& text) const { return m_metrics.horizontalAdvance(text); }

private:
    static constexpr ushort kLatinEnd = 0x0300;
    QFontMetrics m_metrics;
    std::array<int, kLatinEnd> m_latin;
};

// The popup as wide as the widest of the texts with four blanks after it.
void FitPopupWidth(QComboBox* combo, const QStringList& texts)
{
    TextWidths widths(combo->font());
    int width = -1;
    int widest = -1;
    for (int i = 0; i < texts.size(); ++i) {
        const int w = widths.Width(texts[i]);
        if (w > width) {
            width = w;
            widest = i;
        }
    }
    const QString pad = QStringLiteral("    ");
    if (widest >= 0) {
        // The widest entry as it is drawn, kerning included.
        width = std::max(width + widths.Width(pad), widths.Exact(texts[widest] + pad));
    }
    QAbstractItemView* view = combo->view();
    view->setMinimumWidth(width + 10);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// Sets the window's guard for its lifetime and puts the earlier value back.
class RefreshGuard {
public:
    explicit RefreshGuard(SirelMain* window) : m_window(window), m_saved(window->comboRefresh)
    {
        window->comboRefresh = true;
    }
    ~RefreshGuard() { m_window->comboRefresh = m_saved; }
    RefreshGuard(const RefreshGuard&) = delete;
    RefreshGuard& operator=(const RefreshGuard&) = delete;

private:
    SirelMain* m_window;
    bool m_saved;
};

// The combo's entries: the first (unless null), then the names.  The lists
// are held in a plain string model, which takes a whole list at once: the
// group lists can hold tens of thousands of names.
void Refill(QComboBox* combo, const QString& first, const QStringList& names)
{
    QStringList items;
    if (first.isNull()) {
        items = names;
    } else {
        items.reserve(names.size() + 1);
        items << first;
        items += names;
    }
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (!model) {
        model = new QStringListModel(combo);
        combo->setModel(model);
    }
    model->setStringList(items);
    // As a combo that was empty takes its first entry.
    if (!items.isEmpty()) combo->setCurrentIndex(0);
    FitPopupWidth(combo, items);
}

// The names of a map in its order.
QStringList MapNames(const GroupNameMap& map)
{
    QStringList names;
    names.reserve(int(map.size()));
    for (const auto& entry : map) names << entry.first;
    return names;
}

void FillMap(GroupNameMap& map, const QStringList& names, const std::vector<int>& ids)
{
    map.clear();
    const int n = std::min(names.size(), int(ids.size()));
    // A multimap puts a name after the equal names already there.
    for (int i = 0; i < n; ++i) map.emplace(names[i], ids[size_t(i)]);
}

// The id of the name in the map; -1 when it is not there.
int MapId(const GroupNameMap& map, const QString& name)
{
    const auto found = GroupNameMapFind(map, name);
    return found == map.end() ? -1 : found->second;
}

void SelectExact(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }

void SetDestinationIndex(int id)
{
    g_destGroupIndex = id;
    if (g_port) g_port->destGroupIndex = id;
}

}  // namespace

void ComboFitPopupWidth(QComboBox* combo)
{
    if (!combo) return;
    QStringList texts;
    texts.reserve(combo->count());
    for (int i = 0, n = combo->count(); i < n; ++i) texts << combo->itemText(i);
    FitPopupWidth(combo, texts);
}

// ---------------------------------------------------------------- the lists

void SirelMain::ComboBoxPropSetList(const QStringList& names, int /*count*/)
{
    const RefreshGuard guard(this);
    Refill(comboBoxProp, Tr(" None"), names);
    Refill(comboBoxSort, Tr(" None"), names);
    Refill(comboBoxSearchProp, Tr(" All"), names);
    Refill(comboBoxClusterBy, QString(), names);
    SelectExact(comboBoxClusterBy, g_groupByProperty);
}

void SirelMain::ComboBoxDestClusterSetList(const QStringList& names, const std::vector<int>& ids)
{
    FillMap(destClusterMap, names, ids);
    destClusterNames = names;
    destClusterIds = ids;
    const QStringList ordered = MapNames(destClusterMap);
    const RefreshGuard guard(this);
    Refill(comboBoxDest, QString(), ordered);
    const bool none = g_destGroupIndex < 0 || g_groupByProperty == g_destGroupProperty;
    comboBoxDest->setCurrentIndex(
        none ? -1 : comboBoxDest->findText(g_destGroupLabel, Qt::MatchEndsWith | Qt::MatchCaseSensitive));
    Refill(comboBoxSelect, QString(), ordered);
    comboBoxSelect->setCurrentIndex(-1);
}

void SirelMain::ComboBoxClusterFocusSetList(const QStringList& names, const std::vector<int>& ids)
{
    // While the base grouping is shown both lists are the current groups: the
    // map is copied, which compares no names.
    if (ids == destClusterIds && names == destClusterNames)
        focusClusterMap = destClusterMap;
    else
        FillMap(focusClusterMap, names, ids);
    const QStringList ordered = MapNames(focusClusterMap);
    const RefreshGuard guard(this);
    for (lazyComboBox* combo : {comboBoxDest2, comboBoxFocus}) {
        combo->clear();
        combo->SetList(ordered);
    }
    comboBoxFocus->setCurrentIndex(QString());
    const bool local = g_destGroupIndex >= 0 && g_groupByProperty == g_destGroupProperty;
    comboBoxDest2->setCurrentIndex(local ? g_destGroupLabel : QString());
}

void GroupCombosRefresh()
{
    QStringList names;
    std::vector<int> ids;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* group = ClusterGroupAt(id);
        if (!group || group->memberCount < 0) continue;
        ids.push_back(id);
        names << (group->shortName.isEmpty() ? g_noInfo : group->shortName);
    }
    if (g_port) {
        g_port->groupNames = names;
        g_port->groupIds = ids;
    }
    if (g_baseGroupingShown)
        MainComboBoxDestClusterSetList(names, ids);
    else
        DestinationComboRefresh();
    MainComboBoxClusterFocusSetList(names, ids);
}

void DestinationComboRefresh()
{
    QStringList texts;
    std::vector<int> ids;
    QSet<QString> seen;
    for (size_t i = 0; i < g_homeClusters.size(); ++i) {
        const ClusterClass* group = g_homeClusters[i];
        if (!group || group->memberCount < 0 || group->isSuper) continue;
        // A second group of one name shows its full name.
        QString text = group->shortName.isEmpty() ? g_noInfo : group->shortName;
        if (seen.contains(group->shortName)) text = group->FullName();
        seen.insert(text);
        texts << text;
        ids.push_back(int(i));
    }
    MainComboBoxDestClusterSetList(texts, ids);
}

// ---------------------------------------------------------------- selecting from code

void MainClusterByComboSelect(const QString& text)
{
    if (!g_mainWindow) return;
    const RefreshGuard guard(g_mainWindow);
    SelectExact(g_mainWindow->comboBoxClusterBy, text);
}

void SirelMain::SetSearcPropText(const QString& text)
{
    const RefreshGuard guard(this);
    SelectExact(comboBoxSearchProp, text);
}

void MainSearchComboSelect(const QString& text)
{
    if (g_mainWindow) g_mainWindow->SetSearcPropText(text);
}

void SirelMain::SetSortPropText(const QString& text)
{
    const RefreshGuard guard(this);
    SelectExact(comboBoxSort, text);
}

void MainSortComboSelect(const QString& text)
{
    if (g_mainWindow) g_mainWindow->SetSortPropText(text);
}

void MainPropertyComboSelect(const QString& text)
{
    if (!g_mainWindow) return;
    QComboBox* combo = g_mainWindow->comboBoxProp;
    const QSignalBlocker blocker(combo);
    SelectExact(combo, text.isEmpty() ? Tr(" None") : text);
}

void MainPropertyComboSync()
{
    if (g_mainWindow) SelectExact(g_mainWindow->comboBoxProp, g_opt.toolbarProperty);
}

void SirelMain::SetSortDir(bool descending)
{
    const QSignalBlocker blocker(sortDirButton);
    sortDirButton->setArrowType(descending ? Qt::DownArrow : Qt::UpArrow);
}

void MainSetSortArrow(bool descending)
{
    if (g_mainWindow) g_mainWindow->SetSortDir(descending);
}

void SirelMain::SetBinText(double binWidth)
{
    binsEdit->setText(QString::number(double(float(binWidth)), 'g', 4));
}

void SirelMain::setCurrSel(int selectionSet)
{
    if (selectionSet == g_curSelSet) return;
    if (selectionSet < -1 || selectionSet > 3) {
        DEBUG_TRACE("setCurrSel! %d\n", selectionSet);
        return;
    }
    const bool all = selectionSet < 0;
    const QString text = all ? tr("All Selection") : tr("Selection ") + QString::number(selectionSet + 1);
    const QString action = all ? QStringLiteral("actionAll_Selections")
                               : QStringLiteral("actionSelection_%1").arg(selectionSet + 1);
    if (QAction* mark = ui.action(action)) mark->setChecked(true);
    g_curSelSet = selectionSet;
    ObjectApplySelectionSet();
    MainStatusText(text, 3);
    ClusterRefreshTitles();
}

// ---------------------------------------------------------------- the user's choices

void SirelMain::onClusterBySelected(const QString& text)
{
    setFocus();
    if (text == g_groupByProperty || comboRefresh || text.isEmpty()) return;
    if (scene) scene->ShowViewOrRegroup(text, 7);
}

void SirelMain::onBin()
{
    setFocus();
    bool ok = false;
    const double value = binsEdit->text().trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers, but no bin is that wide.
    if (!ok || !std::isfinite(value)) {
        ObjectSetBinWidth(0, QString());
        return;
    }
    const QString property = comboBoxClusterBy->currentText();
    ObjectSetBinWidth(value, property);
    SetBinText(double(float(value)));
    if (!property.isEmpty()) ObjectRecluster(property, 5);
}

void SirelMain::OnPropertySelected(const QString& text)
{
    if (comboRefresh) return;
    setFocus();
    // The current view's record: the scene copies it into the live one
    // before every frame.
    ColoredDispOptions& colouring = g_port ? g_port->colorOpts : g_colorOpts;
    // The empty text (no entry) counts as " None": slot 2 is never left on
    // without a property.
    if (text.isEmpty() || text == Tr(" None")) {
        colouring.property[2].clear();
        colouring.active[2] = false;
        colouring.colorRamp[2] = false;
        g_opt.toolbarProperty.clear();
    } else {
        colouring.property[2] = text;
        colouring.active[2] = true;
        g_opt.toolbarProperty = text;
    }
    if (&colouring != &g_colorOpts) g_colorOpts = colouring;
    if (colouring.active[2] && colouring.colorRamp[2]) ColoredDispApplySlot(2);
    for (int obj = 0; obj < g_objCount; ++obj) ObjectSetPropDisplay(2, obj, colouring.property[2]);
    const QSignalBlocker blocker(comboBoxProp);
    SelectExact(comboBoxProp, g_opt.toolbarProperty);
    g_needRedraw = true;
}

void SirelMain::OnSortSelected(const QString& text)
{
    if (comboRefresh) return;
    g_sortProperty = text == Tr(" None") ? QString() : text;
    ObjectSortByProp(g_sortProperty, g_sortDescending != 0);
    setFocus();
}

void SirelMain::OnsortDir(bool)
{
    g_sortDescending = 1 - g_sortDescending;
    sortDirButton->setArrowType(g_sortDescending ? Qt::DownArrow : Qt::UpArrow);
    if (comboRefresh) return;
    if (g_sortProperty == Tr(" None")) g_sortProperty.clear();
    ObjectSortByProp(g_sortProperty, g_sortDescending != 0);
    setFocus();
}

void SirelMain::OnDestClusterSelected(const QString& text)
{
    if (comboRefresh) return;
    setFocus();
    if (text.isEmpty()) {
        {
            const RefreshGuard guard(this);
            comboBoxDest->setCurrentIndex(-1);
        }
        comboBoxDest2->setCurrentIndex(QString());
        g_destGroupName.clear();
        g_destGroupProperty.clear();
        g_destGroupLabel.clear();
        SetDestinationIndex(-1);
        MainInfoPopup(tr("No destination Group set"), 2);
        return;
    }
    const bool fromBase = sender() != comboBoxDest2;
    const int id = MapId(fromBase ? destClusterMap : focusClusterMap, text);
    if (id < 0) {
        DEBUG_TRACE("OnDestClusterSelected! %s\n", text.toLocal8Bit().constData());
        return;
    }
    if (fromBase) {
        comboBoxDest2->setCurrentIndex(QString());
        g_destGroupProperty = g_baseGroupProp;
        const bool known = size_t(id) < g_homeClusters.size() && g_homeClusters[size_t(id)];
        g_destGroupName = known ? g_homeClusters[size_t(id)]->FullName() : QString();
    } else {
        {
            const RefreshGuard guard(this);
            comboBoxDest->setCurrentIndex(-1);
        }
        g_destGroupProperty = g_groupByProperty;
        const ClusterClass* group = ClusterGroupAt(id);
        g_destGroupName = group ? group->FullName() : QString();
    }
    g_destGroupLabel = text;
    SetDestinationIndex(id);
    MainInfoPopup(tr("Destination Group changed to ") + g_destGroupLabel, 2);
}

void SirelMain::OnSelectCluster(const QString& text)
{
    if (comboRefresh) return;
    setFocus();
    if (text.isEmpty()) return;
    const int id = MapId(destClusterMap, text);
    // One undo step, the cleared selection included.
    UndoMacroBegin(QCoreApplication::translate("", "select group"));
    if (!g_mouse.shift) ObjectClearSelection();
    if (id >= 0) ClusterInvertSelectionHome(id);
    UndoMacroEnd();
    comboBoxSelect->setCurrentIndex(-1);
    g_needRedraw = true;
}

void SirelMain::OnClusterFocusSelected(const QString& text)
{
    if (comboRefresh) return;
    setFocus();
    if (text.isEmpty()) return;
    const int id = MapId(focusClusterMap, text);
    if (id >= 0) ZoomOnCluster(id, false);
}
