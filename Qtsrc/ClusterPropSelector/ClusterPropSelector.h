// The grouping-property chooser: an existing property from a list or a new
// name, optionally copying an existing property's values into it.  Run with
// ModalScript::Exec; after an accepted run the caller reads the results.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class ClusterPropSelector : public QDialog {
public:
    // disabled: names shown but neither selectable nor choosable.
    ClusterPropSelector(const QStringList& names, const QStringList& disabled, const QString& current,
                        QWidget* parent);
    ClusterPropSelector(const QStringList& names, const QString& current, QWidget* parent);
    ~ClusterPropSelector() override;

    QString chosenName;    // the property chosen
    QString copyFromName;  // the property to copy from; empty unless asked
};
