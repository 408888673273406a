// The grouping-property chooser: an existing property from a list or a new
// name, optionally copying an existing property's values into it.  Run with
// ModalScript::Exec; after an accepted run the caller reads the results.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidgetItem;

namespace Ui {
class ClusterPropSelectorClass;
}

class ClusterPropSelector : public QDialog {
    Q_OBJECT
public:
    // disabled: names shown but neither selectable nor choosable.  A current
    // name missing from the names is listed first (not made current) and is
    // the answer when nothing is picked.
    ClusterPropSelector(const QStringList& names, const QStringList& disabled, const QString& current,
                        QWidget* parent);
    ClusterPropSelector(const QStringList& names, const QString& current, QWidget* parent);
    ~ClusterPropSelector() override;

    QString chosenName;    // the property chosen
    QString copyFromName;  // the property to copy from; empty unless asked

public slots:
    void itemDoubleClicked(QListWidgetItem* item);
    void itemClicked(QListWidgetItem* item);
    void currentItemChanged(QListWidgetItem* item, QListWidgetItem* previous);
    void on_NewPropcheckBox_toggled(bool ticked);
    void on_CopyFromcheckBox_toggled(bool ticked);
    void accept() override;

private:
    std::unique_ptr<Ui::ClusterPropSelectorClass> ui;
    bool m_newProperty = false;
    bool m_copyFrom = false;
};
