/*
 * Implements the property chooser dialog. The constructor fills the list, makes the current name
 * current or inserts it at row 0, and strips every flag from the disabled names. The list's click
 * and current-item signals copy an enabled item's text into chosenName and mirror it into the
 * second line edit, and a double-click also accepts. The two check boxes set m_newProperty and
 * m_copyFrom, which accept() then reads to let the typed names replace the list choice.
 */
#include "ClusterPropSelector/ClusterPropSelector.h"

#include <QListWidget>

#include "ui_ClusterPropSelector.h"

ClusterPropSelector::ClusterPropSelector(const QStringList& names, const QStringList& disabled,
                                         const QString& current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ClusterPropSelectorClass>())
{
    ui->setupUi(this);
    connect(ui->listWidget, &QListWidget::itemDoubleClicked, this, &ClusterPropSelector::itemDoubleClicked);
    connect(ui->listWidget, &QListWidget::itemClicked, this, &ClusterPropSelector::itemClicked);
    connect(ui->listWidget, &QListWidget::currentItemChanged, this, &ClusterPropSelector::currentItemChanged);
    ui->lineEdit->setText(current);
    ui->listWidget->insertItems(0, names);
    chosenName = current;
    // The match is exact and case-sensitive. A current name that is not listed is inserted at row
    // 0 without becoming current, so chosenName keeps it until the user picks another item.
    const QList<QListWidgetItem*> found = ui->listWidget->findItems(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        ui->listWidget->setCurrentItem(found.first());
    else
        ui->listWidget->insertItem(0, current);
    // Every listed item equal to a disabled name loses all its flags. The slots test for exactly
    // Qt::NoItemFlags to refuse such items, and disabled names that are not listed are ignored.
    for (const QString& name : disabled)
        for (QListWidgetItem* item : ui->listWidget->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive))
            item->setFlags(Qt::NoItemFlags);
}

ClusterPropSelector::ClusterPropSelector(const QStringList& names, const QString& current, QWidget* parent)
    : ClusterPropSelector(names, QStringList(), current, parent)
{
}

ClusterPropSelector::~ClusterPropSelector() = default;

void ClusterPropSelector::currentItemChanged(QListWidgetItem* item, QListWidgetItem* /*previous*/)
{
    if (!item) return;
    // The second edit mirrors the list only while copy-from is off. chosenName changes only for
    // enabled items, and only while no new property is being named.
    if (!m_copyFrom) ui->lineEdit_2->setText(item->text());
    if (item->flags() != Qt::NoItemFlags && !m_newProperty) chosenName = item->text();
}

void ClusterPropSelector::itemClicked(QListWidgetItem* item) { currentItemChanged(item, nullptr); }

void ClusterPropSelector::itemDoubleClicked(QListWidgetItem* item)
{
    if (item && item->flags() != Qt::NoItemFlags) chosenName = item->text();
    accept();
}

void ClusterPropSelector::on_NewPropcheckBox_toggled(bool ticked) { m_newProperty = ticked; }

void ClusterPropSelector::on_CopyFromcheckBox_toggled(bool ticked)
{
    // Copying always means a new property, so both flags follow and the New box is ticked to
    // match.
    m_copyFrom = ticked;
    m_newProperty = ticked;
    ui->NewPropcheckBox->setChecked(ticked);
}

void ClusterPropSelector::accept()
{
    // In new-property mode the typed name overrides any list pick. copyFromName is set only in
    // copy-from mode and otherwise stays empty.
    if (m_newProperty) chosenName = ui->lineEdit->text();
    if (m_copyFrom) copyFromName = ui->lineEdit_2->text();
    QDialog::accept();
}
