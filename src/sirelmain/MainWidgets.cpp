/*
 * Implements the toolbar combos. noflickerComboBox grows to its current text and raises
 * g_popupOpen while its list is open. lazyComboBox keeps its full list aside and fills the widget
 * only when the list opens. TagComboBox commits its text as a tag once editing ends or focus
 * leaves. Item changes the widgets make on their own account run under QSignalBlocker, so only the
 * final setCurrentIndex reaches connected slots.
 */
#include "sirelmain/MainWidgets.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalBlocker>

#include "GLDrawer/GLDrawer.h"
#include "sirelmain/SirelMain.h"

myQDockWidget::myQDockWidget(const QString& title, SirelMain* window_) : QDockWidget(title, window_), window(window_) {}

// ---------------------------------------------------------------- toolbar combos

noflickerComboBox::noflickerComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &noflickerComboBox::adj);
}

void noflickerComboBox::adj(int)
{
    const int width = QFontMetrics(font()).horizontalAdvance(currentText() + QStringLiteral("____"));
    // Example: if the text plus padding is 100 pixels wide, the minimum width becomes 120.
    setMinimumWidth(int(1.2 * width));
}

void noflickerComboBox::showPopup()
{
    // The flag is raised before the list opens and lowered in hidePopup.
    g_popupOpen = 1;
    QComboBox::showPopup();
}

void noflickerComboBox::hidePopup()
{
    g_popupOpen = 0;
    QComboBox::hidePopup();
}

void lazyComboBox::SetList(const QStringList& names)
{
    fullList = names;
    // Only the stored list changes; the widget keeps its current items until the list next opens.
    notExpanded = true;
}

void lazyComboBox::setCurrentIndex(const QString& text)
{
    if (text.isEmpty()) {
        const QSignalBlocker blocker(this);
        QComboBox::setCurrentIndex(-1);
        return;
    }
    int index = findText(text, Qt::MatchEndsWith | Qt::MatchCaseSensitive);
    // When not expanded, the widget is cleared down to this one text, so it sits at index 0. When
    // expanded, the index is the first entry ending with the text, or -1 if there is none.
    if (notExpanded) {
        setUpdatesEnabled(false);
        {
            const QSignalBlocker blocker(this);
            clear();
            addItem(text);
        }
        setUpdatesEnabled(true);
        index = 0;
    }
    QComboBox::setCurrentIndex(index);
}

void lazyComboBox::showPopup()
{
    g_popupOpen = 1;
    if (notExpanded) {
        const QString remembered = currentText();
        setUpdatesEnabled(false);
        {
            const QSignalBlocker blocker(this);
            clear();
            QStringList items;
            items.reserve(fullList.size() + 1);
            // The empty first entry lets the opened list show no choice. The remembered text is
            // looked up again because clear() lost the old index.
            items << QString();
            items += fullList;
            addItems(items);
            notExpanded = false;
            QComboBox::setCurrentIndex(
                remembered.isEmpty() ? -1 : findText(remembered, Qt::MatchEndsWith | Qt::MatchCaseSensitive));
            ComboFitPopupWidth(this);
        }
        setUpdatesEnabled(true);
    }
    QComboBox::showPopup();
}

void lazyComboBox::hidePopup()
{
    g_popupOpen = 0;
    QComboBox::hidePopup();
}

void TagComboBox::editingFinished()
{
    if (m_committing) return;
    // The guard stops clearFocus below from committing a second time through focusOutEvent.
    m_committing = true;
    MainTagTextCommit(slot, currentText());
    clearFocus();
    m_committing = false;
}

void TagComboBox::focusOutEvent(QFocusEvent* event)
{
    if (!m_committing) {
        m_committing = true;
        MainTagTextCommit(slot, currentText());
        m_committing = false;
    }
    noflickerComboBox::focusOutEvent(event);
}
