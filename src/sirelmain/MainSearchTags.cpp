// The "Search" toolbar, which finds or selects the objects whose values hold
// a word, and the tag toolbar, whose ten lists hold the texts the tag
// commands write and take new values of the tag property.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QToolBar>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"
#include "tomove/Journal.h"

namespace {

QString AllProperties() { return QCoreApplication::translate("", " All"); }

// The tag slot of the sending combo; -1 when the sender is none of them.
int SenderSlot(QObject* sender)
{
    const auto* combo = qobject_cast<TagComboBox*>(sender);
    return combo && combo->slot >= 0 && combo->slot < 10 ? combo->slot : -1;
}

}  // namespace

// ---------------------------------------------------------------- search bar

namespace {

// Selects every match (added to the selection when appending) or makes the
// first match current.
void SearchStep(SirelMain* window)
{
    const bool regex = window->checkRegEx->isChecked();
    if (g_opt.searchSelect)
        ObjectSearchWord(window->searchText, window->searchProperty, g_opt.searchAppend, regex);
    else
        ObjectFind(window->searchText, window->searchProperty, true, 1, regex);
}

void TakeSearch(SirelMain* window, const QString& property)
{
    window->searchText = window->searchEdit->text();
    window->searchProperty = property.isEmpty() ? AllProperties() : property;
}

}  // namespace

void SirelMain::OnSearchText()
{
    setFocus();
    TakeSearch(this, comboBoxSearchProp->currentText());
    SearchStep(this);
}

void SirelMain::OnSearchSelected(const QString& text)
{
    if (comboRefresh) return;
    setFocus();
    TakeSearch(this, text);
    SearchStep(this);
}

void SirelMain::OnSearchNext(bool)
{
    TakeSearch(this, comboBoxSearchProp->currentText());
    ObjectFind(searchText, searchProperty, false, 1, checkRegEx->isChecked());
}

void SirelMain::OnSearchPrev(bool)
{
    TakeSearch(this, comboBoxSearchProp->currentText());
    ObjectFind(searchText, searchProperty, false, -1, checkRegEx->isChecked());
}

void SirelMain::OnSearchDone(bool) { removeToolBar(searchToolBar); }

void SirelMain::OnSearchSelect(bool on) { g_opt.searchSelect = on; }

void SirelMain::OnSearchAppend(bool on) { g_opt.searchAppend = on; }

// ---------------------------------------------------------------- tag toolbar

void SirelMain::OnTagPropSelected(const QString& text)
{
    if (text == g_tagProperty) return;
    g_tagProperty = text;
    MainRefillTagCombos(this);
}

void SirelMain::OnTagSelected(const QString& text)
{
    const int slot = SenderSlot(sender());
    if (slot >= 0) g_tagNames[slot] = text;
}

void SirelMain::OnTagTextChanged(const QString& text) { MainTagTextCommit(SenderSlot(sender()), text); }

void MainTagTextCommit(int slot, const QString& text)
{
    if (g_tagProperty.isEmpty() || text.isEmpty() || slot < 0 || slot > 9) return;
    QStringList& slotTexts = g_tagSlots[g_tagProperty];
    while (slotTexts.size() <= slot) slotTexts << QString();
    slotTexts[slot] = text;
    if (g_tagKnownValues.value(g_tagProperty).contains(text) || g_tagAddedValues.value(g_tagProperty).contains(text))
        return;
    g_tagAddedValues[g_tagProperty] << text;
    LogWrite(LOG_TAG_ADD, g_tagProperty, text);
    // Grouped by the tag: an empty group of that name to move objects into,
    // journalled as a new group is, so that a resumed session has it for the
    // moves into it.  The value stays a tag even when its text cannot name a
    // group.
    if (g_groupByProperty == g_tagProperty && !ClusterNameRefused(text)) {
        if (ClusterClass* group = ClusterGroupAt(ClusterNew(false, true, true))) group->SetName(text, true);
    }
    MainRefillTagCombos(g_mainWindow);
}

void SirelMain::TagResizeLinedit(const QString& text)
{
    auto* combo = qobject_cast<TagComboBox*>(sender());
    if (!combo || !combo->lineEdit()) return;
    const int width = QFontMetrics(combo->font()).horizontalAdvance(text + QStringLiteral("  "));
    if (width <= combo->lineEdit()->width()) return;
    combo->setMinimumWidth(width + 10);
    combo->setSizePolicy(QSizePolicy::Fixed, combo->sizePolicy().verticalPolicy());
}
