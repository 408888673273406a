// The filter editor.
#include "PropertyDialogs/PropertyDialogs.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLocale>
#include <QTextCursor>
#include <QTextCharFormat>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "ui_FilterUi.h"

namespace {

// Four significant digits, so 3.14159 becomes "3.142". Every number the dialog shows goes through
// this.
QString Number4(double value) { return QString::number(value, 'g', 4); }

// A new paragraph with the label in normal weight and the value in bold; the
// first one fills the empty document.
void AppendLine(QTextEdit* edit, const QString& label, const QString& value)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    if (!edit->document()->isEmpty()) cursor.insertBlock();
    QTextCharFormat normal;
    // Weights 50 and 75 are Qt's normal and bold.
    normal.setFontWeight(50);
    QTextCharFormat bold;
    bold.setFontWeight(75);
    cursor.insertText(label, normal);
    cursor.insertText(value, bold);
}

// System locale in short format, so the rule list's dates follow the user's locale.
QString DateText(const QDateTime& when) { return QLocale::system().toString(when, QLocale::ShortFormat); }

}  // namespace

// When copy is true, the given rules and expression first replace the global filters. Either way
// the global set is applied and its result returned.
int FiltersCommit(bool copy, const std::vector<FilterRule>& rules, const QString& expression)
{
    if (copy) {
        g_filters = rules;
        g_filterExpression = expression;
    }
    return ObjectApplyFilters(g_filters, g_filterExpression);
}

FilterUi::FilterUi(std::vector<FilterRule>& rules_, const QStringList& names, QString& expression_, QWidget* parent)
    : QDialog(parent), rules(rules_), ui(std::make_unique<Ui::FilterUiClass>())
{
    ui->setupUi(this);
    // The dialog deletes itself once closed, so a caller must not use it after it finishes.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->buttonBox, &QDialogButtonBox::helpRequested, this, &FilterUi::Help);
    connect(this, &FilterUi::Help, this, &FilterUi::ShowHelp);
    ui->ProplistWidget->addItems(names);
    expression = expression_;
    ui->formulalineEdit->setText(expression);
    // The interactive box stays disabled until a rule in the list is selected.
    ui->Interactivecheckbox->setEnabled(false);
    // Building the list also runs LiveApply, so the incoming rules are previewed at once.
    UpdateFilterList();
}

FilterUi::~FilterUi() = default;

// Maps value onto the slider's 0..100 scale over rangeMin..rangeMax and clamps at both ends. With
// range 0..10, value 2.5 gives 25.0001 and so position 25; -3 gives 0 and 12 gives 100.
int FilterUi::SliderPosition(float value) const
{
    float span = rangeMax - rangeMin;
    if (!(span > 0)) span = 1;  // all values equal: no division by zero
    // The small allowance maps a value read from a position back to that
    // position despite the float rounding, before the truncation.
    const double p = (double(value) - double(rangeMin)) * 100.0 / double(span) + 1e-4;
    if (!(p > 0)) return 0;  // NaN included
    return p >= 100 ? 100 : int(p);
}

// The inverse of SliderPosition, without clamping: with range 0..10, position 25 gives 2.5.
float FilterUi::SliderValue(int position) const
{
    float span = rangeMax - rangeMin;
    if (!(span > 0)) span = 1;
    return rangeMin + span * float(position) / 100.0f;
}

// The smallest positive number no rule uses, e.g. 3 for rules r1, r2 and r4. It is the name the
// rule has in expressions.
int FilterUi::LowestFreeNumber() const
{
    std::set<int> taken;
    for (const FilterRule& rule : rules) taken.insert(rule.number);
    int n = 1;
    while (taken.count(n)) ++n;
    return n;
}

// The kind comes from the checked radio button, not from the rule's old kind, so saving can change
// a rule's kind. Numeric bounds come from editMin and editMax, not from the edits' text.
void FilterUi::WriteRule(FilterRule& rule, const QString& property) const
{
    const int undefined = ui->UndefinedcheckBox->isChecked() ? 1 : 0;
    const int invalid = ui->UnvalidcheckBox->isChecked() ? 1 : 0;
    switch (ruleKind) {
    case 0: rule.SetText(property, undefined, invalid, ui->RegExlineEdit->text()); break;
    case 1: rule.SetRange(property, undefined, invalid, editMin, editMax); break;
    default:
        rule.SetDates(property, undefined, invalid, ui->MindateTimeEdit->dateTime(), ui->MaxdateTimeEdit->dateTime());
        break;
    }
}

// Rows are written in the order of rules, so a row number is also the rule's index, which
// selectedRule relies on.
void FilterUi::UpdateFilterList()
{
    ui->FilterslistWidget->clear();
    for (const FilterRule& rule : rules) {
        QString text = QStringLiteral("r%1: ").arg(rule.number);
        switch (rule.kind) {
        case 0: text += rule.property + tr(" like ") + rule.pattern; break;
        case 1:
            text += Number4(double(rule.min)) + QStringLiteral(" < ") + rule.property + QStringLiteral(" < ") +
                    Number4(double(rule.max));
            break;
        default:
            text += DateText(rule.from) + QStringLiteral(" < ") + rule.property + QStringLiteral(" < ") +
                    DateText(rule.to);
            break;
        }
        ui->FilterslistWidget->addItem(text);
    }
    LiveApply();
    if (!ui->Interactivecheckbox->isChecked()) ui->frame->hide();
}

void FilterUi::LiveApply()
{
    // The selected rule takes the editor's values before filtering. pickedPropertyRow is cleared
    // so that a later Add keeps this rule's own property.
    if (selectedRule >= 0 && size_t(selectedRule) < rules.size()) {
        pickedPropertyRow = -1;
        FilterRule& rule = rules[size_t(selectedRule)];
        WriteRule(rule, rule.property);
    }
    expression = ui->formulalineEdit->text();
    const int filtered = ObjectApplyFilters(rules, expression);
    const int total = std::max(g_objCount, 0);
    // For example, 25 passing out of 200 objects shows 12.5%. With no objects it shows 0%.
    const float percent = total > 0 ? float(filtered) * 100.0f / float(total) : 0.0f;
    ui->nummolfilteredlabel->setText(tr("Filtered ") + QString::number(filtered) + tr(" out of ") +
                                     QString::asprintf("%d (%0.1f%%)", total, double(percent)));
    g_needRedraw = true;
}

int FilterUi::ShowPropertyStats(const QString& name)
{
    QTextEdit* values = ui->Proptext;
    values->clear();
    values->setReadOnly(true);
    values->setFontWeight(75);
    values->append(name);
    values->setFontWeight(50);
    // Shows at most the first 100 objects, never more than the attribute table holds. Empty values
    // are skipped, and "..." always ends the list.
    const int shown = std::min(std::min(g_objCount, int(g_objAttribs.size())), 100);
    for (int obj = 0; obj < shown; ++obj) {
        const QString value = ObjectGetAttrib(obj, name);
        if (!value.isEmpty()) values->append(value);
    }
    values->append(QStringLiteral("..."));
    values->moveCursor(QTextCursor::Start);

    // Typed once per dialog, over every live object whether filtered or not.
    if (typeCache.find(name) == typeCache.end()) {
        typeCache[name] = g_propList.GetType(name, false);
        PropStats stats;
        const bool has = g_propList.GetStats(name, stats, false);
        hasStatsCache[name] = has;
        if (has) statsCache[name] = stats;
    }
    const int type = typeCache[name];
    // Without stats only the values pane is refreshed, and the type is still returned.
    if (!hasStatsCache[name]) return type;
    const PropStats& s = statsCache[name];

    QTextEdit* stats = ui->Statstext;
    stats->clear();
    stats->setReadOnly(true);
    // A type code outside 0..4 shows an empty type name.
    const QString typeName = type >= 0 && type < 5 ? g_propertyTypeNames[type] : QString();
    AppendLine(stats, QStringLiteral("Type: "), typeName);
    AppendLine(stats, QStringLiteral("Total: "), QString::number(s.total));
    AppendLine(stats, QStringLiteral("Defined/Undefined: "),
               QString::number(s.defined) + QStringLiteral(" / ") + QString::number(s.undefined));
    AppendLine(stats, QStringLiteral("Valid/Invalid: "),
               QString::number(s.valid) + QStringLiteral(" / ") + QString::number(s.invalid));
    // The stats come from the cache, but this switch runs on every call. Each time a numeric or
    // date property is shown, its range and edits are reset.
    switch (type) {
    case PROP_ALPHANUM:
        ui->AlphaPropLabel->setText(name);
        AppendLine(stats, QStringLiteral("Min/Max: "), s.minText + QStringLiteral(" / ") + s.maxText);
        break;
    case PROP_NUMERIC:
        ui->NumPropLabel->setText(name);
        // Only the low end moves out, so the lowest value stays inside the scale.
        rangeMin = editMin = s.min - std::fabs(s.min) * 0.05f;
        // Through the line above, a minimum of 200 gives a low end of 190, -200 gives -210 and 0
        // stays 0. The high end is the maximum itself.
        rangeMax = editMax = s.max;
        ui->ValMinlabel->setText(Number4(double(s.min)));
        ui->MinVallineEdit->setText(Number4(double(s.min)));
        ui->ValMaxlabel->setText(Number4(double(s.max)));
        ui->MaxVallineEdit->setText(Number4(double(s.max)));
        AppendLine(stats, QStringLiteral("Min/Max: "),
                   Number4(double(s.min)) + QStringLiteral(" / ") + Number4(double(s.max)));
        AppendLine(stats, QStringLiteral("Mean: "), Number4(double(s.mean)));
        break;
    case PROP_DATES:
    case PROP_DATETIME:
    case PROP_TIME:
        ui->DatePropLabel->setText(name);
        ui->MindateTimeEdit->setDateTime(s.minDate);
        ui->MaxdateTimeEdit->setDateTime(s.maxDate);
        AppendLine(stats, QStringLiteral("Min/Max: "),
                   s.minDate.toString(Qt::ISODate) + QStringLiteral(" / ") + s.maxDate.toString(Qt::ISODate));
        break;
    default:
        break;
    }
    return type;
}

void FilterUi::on_ProplistWidget_currentTextChanged(const QString& text)
{
    // Recording the picked row makes Add build a rule on this property instead of the selected
    // rule's. The rule editor is hidden meanwhile.
    currentProperty = text;
    pickedPropertyRow = ui->ProplistWidget->currentRow();
    if (ui->frame->isVisible()) ui->frame->hide();
    ShowPropertyStats(text);
}

void FilterUi::on_AlpharadioButton_toggled(bool checked)
{
    // toggled also fires for the button losing its check. Only the newly checked kind switches
    // ruleKind and the page.
    if (!checked) return;
    ruleKind = 0;
    ui->stackedWidget->setCurrentIndex(0);
}

void FilterUi::on_NumericalradioButton_toggled(bool checked)
{
    if (!checked) return;
    ruleKind = 1;
    ui->stackedWidget->setCurrentIndex(1);
}

void FilterUi::on_DateradioButton_toggled(bool checked)
{
    if (!checked) return;
    ruleKind = 2;
    ui->stackedWidget->setCurrentIndex(2);
}

void FilterUi::on_ValMinSlider_valueChanged(int position)
{
    float v = SliderValue(position);
    // The low bound may not pass the high one. With range 0..10 and editMax 5, dragging to 70 puts
    // the slider back at 50 and takes 5. Signals are blocked so the reset does not re-enter this
    // handler.
    if (editMax <= v) {
        const QSignalBlocker block(ui->ValMinSlider);
        ui->ValMinSlider->setValue(SliderPosition(editMax));
        v = editMax;
    }
    ui->MinVallineEdit->setText(Number4(double(v)));
    editMin = v;
    // The preview runs only for a selected rule in interactive mode, and not while a rule is being
    // loaded into the sliders.
    if (selectedRule >= 0 && size_t(selectedRule) < rules.size() && ui->Interactivecheckbox->isChecked() &&
        !m_loadingRule) {
        rules[size_t(selectedRule)].SetMinMax(editMin, editMax);
        LiveApply();
    }
}

void FilterUi::on_ValMaxSlider_valueChanged(int position)
{
    float v = SliderValue(position);
    // The high bound is likewise kept at or above editMin.
    if (editMin >= v) {
        const QSignalBlocker block(ui->ValMaxSlider);
        ui->ValMaxSlider->setValue(SliderPosition(editMin));
        v = editMin;
    }
    ui->MaxVallineEdit->setText(Number4(double(v)));
    editMax = v;
    if (selectedRule >= 0 && size_t(selectedRule) < rules.size() && ui->Interactivecheckbox->isChecked() &&
        !m_loadingRule) {
        rules[size_t(selectedRule)].SetMinMax(editMin, editMax);
        LiveApply();
    }
}

void FilterUi::on_AddFilterpushButton_clicked()
{
    const bool selected = selectedRule >= 0 && size_t(selectedRule) < rules.size();
    QString property;
    // A property picked in the list wins over the selected rule's property. With neither, nothing
    // is added.
    if (pickedPropertyRow >= 0)
        property = currentProperty;
    else if (selected)
        property = rules[size_t(selectedRule)].property;
    if (property.isEmpty()) return;

    // The target is the selected rule, else the first rule on the same property, else a new rule.
    // Add therefore appends only when no rule is selected and none tests this property.
    FilterRule* target = selected ? &rules[size_t(selectedRule)] : nullptr;
    for (size_t r = 0; !target && r < rules.size(); ++r)
        if (rules[r].property == property) target = &rules[r];
    if (target) {
        WriteRule(*target, property);
    } else {
        FilterRule rule;
        rule.number = LowestFreeNumber();
        WriteRule(rule, property);
        rules.push_back(rule);
    }
    UpdateFilterList();
}

void FilterUi::on_ProplistWidget_itemDoubleClicked(QListWidgetItem* item)
{
    if (!item) return;
    pickedPropertyRow = ui->ProplistWidget->currentRow();
    currentProperty = item->text();
    if (pickedPropertyRow < 0 || currentProperty.isEmpty()) return;
    // Unlike Add, a double click always appends a rule, even when one already tests this property.
    FilterRule rule;
    rule.number = LowestFreeNumber();
    WriteRule(rule, currentProperty);
    rules.push_back(rule);
    UpdateFilterList();
}

void FilterUi::on_FilterslistWidget_itemClicked(QListWidgetItem* item)
{
    // Clicking the current row emits no currentTextChanged, so the click reloads the rule
    // directly.
    if (item) on_FilterslistWidget_currentTextChanged(item->text());
}

void FilterUi::on_FilterslistWidget_currentTextChanged(const QString& text)
{
    if (text.isEmpty()) return;
    selectedRule = ui->FilterslistWidget->currentRow();
    // No row, or a row past the rules, clears the selection and disables interactive mode.
    if (selectedRule < 0 || size_t(selectedRule) >= rules.size()) {
        selectedRule = -1;
        ui->Interactivecheckbox->setEnabled(false);
        return;
    }
    ui->Interactivecheckbox->setEnabled(true);
    const FilterRule rule = rules[size_t(selectedRule)];
    ui->UndefinedcheckBox->setChecked(rule.passUndefined != 0);
    ui->UnvalidcheckBox->setChecked(rule.passInvalid != 0);
    currentProperty = rule.property;
    // Showing the stats resets the numeric range and bounds from the property. The rule's own
    // values are loaded only after this.
    ShowPropertyStats(rule.property);

    QRadioButton* kinds[3] = {ui->AlpharadioButton, ui->NumericalradioButton, ui->DateradioButton};
    const int kind = std::min(std::max(rule.kind, 0), 2);
    // setChecked emits toggled only on a change. If the button was already checked, the kind and
    // page are set here instead.
    kinds[kind]->setChecked(true);
    if (kinds[kind]->isChecked()) {
        ruleKind = kind;
        ui->stackedWidget->setCurrentIndex(kind);
    }
    switch (kind) {
    case 0: ui->RegExlineEdit->setText(rule.pattern); break;
    case 1: {
        // The sliders show the rule on the scale; the edited bounds are the
        // rule's own, not the slider steps, so OK keeps them as they were.
        m_loadingRule = true;
        ui->ValMinSlider->setValue(SliderPosition(rule.min));
        ui->ValMaxSlider->setValue(SliderPosition(rule.max));
        m_loadingRule = false;
        // The slider handlers still ran and may have clamped or rounded. These lines overwrite the
        // edits and both bounds with the rule's exact values.
        ui->MinVallineEdit->setText(Number4(double(rule.min)));
        ui->MaxVallineEdit->setText(Number4(double(rule.max)));
        editMin = rule.min;
        editMax = rule.max;
        break;
    }
    default:
        ui->MindateTimeEdit->setDateTime(rule.from);
        ui->MaxdateTimeEdit->setDateTime(rule.to);
        break;
    }
    // A selected rule always shows the editor frame, whatever the interactive box says.
    if (ui->frame->isHidden()) ui->frame->show();
}

void FilterUi::on_MinVallineEdit_returnPressed()
{
    bool ok = false;
    const double v = ui->MinVallineEdit->text().trimmed().toDouble(&ok);
    // Text that is not a finite number is ignored. The slider moves with signals blocked, so the
    // typed value becomes the bound rather than the slider's step. No preview runs until Apply or
    // OK.
    if (!ok || !std::isfinite(v)) return;
    const QSignalBlocker block(ui->ValMinSlider);
    ui->ValMinSlider->setValue(SliderPosition(float(v)));
    editMin = float(v);
}

void FilterUi::on_MaxVallineEdit_returnPressed()
{
    bool ok = false;
    const double v = ui->MaxVallineEdit->text().trimmed().toDouble(&ok);
    // The high-bound counterpart of the handler above.
    if (!ok || !std::isfinite(v)) return;
    const QSignalBlocker block(ui->ValMaxSlider);
    ui->ValMaxSlider->setValue(SliderPosition(float(v)));
    editMax = float(v);
}

void FilterUi::RemoveSelected()
{
    if (selectedRule < 0 || size_t(selectedRule) >= rules.size()) return;
    // Later rows shift up, so the selection is dropped rather than left on a neighbour.
    rules.erase(rules.begin() + selectedRule);
    selectedRule = -1;
    UpdateFilterList();
}

void FilterUi::on_RemovepushButton_clicked() { RemoveSelected(); }

void FilterUi::on_ClearFilterpushButton_clicked()
{
    // Empties the rules and the expression; the rebuild below then applies the empty set.
    ui->FilterslistWidget->clear();
    rules.clear();
    ui->formulalineEdit->clear();
    expression.clear();
    selectedRule = -1;
    UpdateFilterList();
}

void FilterUi::on_buttonBox_clicked(QAbstractButton* button)
{
    // Only the Apply role previews here.
    if (ui->buttonBox->buttonRole(button) == QDialogButtonBox::ApplyRole) LiveApply();
}

void FilterUi::on_formulalineEdit_returnPressed() { LiveApply(); }

// Return in the pattern edit saves the rule, just as Add does.
void FilterUi::on_RegExlineEdit_returnPressed() { on_AddFilterpushButton_clicked(); }

void FilterUi::accept()
{
    // Pending edits of the selected rule are saved first. Clearing pickedPropertyRow makes Add
    // keep that rule's own property.
    if (selectedRule >= 0) {
        pickedPropertyRow = -1;
        on_AddFilterpushButton_clicked();
    }
    expression = ui->formulalineEdit->text();
    // Copies the rules and expression into the globals and applies them. viewChanged and the
    // redraw flag then make the scene refresh.
    FiltersCommit(true, rules, expression);
    g_camera.viewChanged = 1;
    g_needRedraw = true;
    QDialog::accept();  // hides first, then finished() and the deferred delete
}

// Also what the frame's close button runs (QDialog's own closeEvent): the
// previews are undone whichever way the editor goes without OK.
void FilterUi::reject()
{
    // The dialog's rules are dropped and the global filters applied again, which undoes what the
    // live previews showed.
    rules.clear();
    ObjectApplyFilters(g_filters, g_filterExpression);
    g_camera.viewChanged = 1;
    g_needRedraw = true;
    QDialog::reject();
}

void FilterUi::keyPressEvent(QKeyEvent* event)
{
    // Delete removes the selected rule only while the rule list has focus.
    if (event->key() == Qt::Key_Delete && ui->FilterslistWidget->hasFocus()) {
        RemoveSelected();
        return;
    }
    // Not QDialog's: Escape and Return must not close the editor.
    QWidget::keyPressEvent(event);
}

void FilterUi::ShowHelp()
{
    MainMessage(tr("Each filter tests one property of every object:\n"
                   "- Numerical: the value lies between the two bounds (sliders or typed, Return to set);\n"
                   "- Alpha: the value matches the text (a regular expression);\n"
                   "- Date: the date lies between the two dates.\n"
                   "Show Undefined keeps objects without the property; Show Invalid keeps values that are "
                   "not a number or not a date.\n"
                   "Double-click a property to add a filter on it; select a filter to edit it, then Apply.\n"
                   "Without a boolean expression an object must pass every filter. Otherwise write one over "
                   "the filters' names r1, r2, ... with and, or, not and parentheses, e.g. (r1 or r2) and not r3."));
}
