// The grouping-property dialog: what a caller receives by the state of its
// two boxes, disabled and missing names, and the main window's grouping
// prompt over the real dialog.
#include <functional>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include "ClusterPropSelector/ClusterPropSelector.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

namespace {

QListWidget* List(QDialog* d) { return d->findChild<QListWidget*>("listWidget"); }
QListWidgetItem* Item(QDialog* d, const QString& name) { return List(d)->findItems(name, Qt::MatchExactly).value(0); }
void Click(QDialog* d, const QString& name)
{
    List(d)->setCurrentItem(Item(d, name));
    emit List(d)->itemClicked(Item(d, name));
}
void Tick(QDialog* d, const char* box, bool on) { d->findChild<QCheckBox*>(box)->setChecked(on); }
void Type(QDialog* d, const QString& text) { d->findChild<QLineEdit*>("lineEdit")->setText(text); }
QString CopyField(QDialog* d) { return d->findChild<QLineEdit*>("lineEdit_2")->text(); }
QStringList Entries(QDialog* d)
{
    QStringList names;
    for (int r = 0; r < List(d)->count(); ++r) names << List(d)->item(r)->text();
    return names;
}

}  // namespace

// The outcome table: the boxes at OK decide which texts come back.
TEST(ClusterPropSelector, WhatTheCallerReceives)
{
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        QString chosen, copyFrom;
    };
    const Case cases[] = {
            {"nothing picked", [](QDialog*) {}, "B", ""},
            {"an entry clicked", [](QDialog* d) { Click(d, "C"); }, "C", ""},
            {"an entry made current", [](QDialog* d) { List(d)->setCurrentRow(0); }, "A", ""},
            {"a new name",
             [](QDialog* d) {
                 Tick(d, "NewPropcheckBox", true);
                 Click(d, "A");  // the copy field follows, the answer does not
                 EXPECT_EQ(CopyField(d), "A");
                 Type(d, "Fresh");
             },
             "Fresh", ""},
            {"a new name copied from an entry",
             [](QDialog* d) {
                 Click(d, "A");
                 Tick(d, "CopyFromcheckBox", true);
                 EXPECT_TRUE(d->findChild<QCheckBox*>("NewPropcheckBox")->isChecked());
                 Click(d, "C");  // the copy field stays at A
                 Type(d, "Fresh");
             },
             "Fresh", "A"},
            {"copy from unticked again",
             [](QDialog* d) {
                 Tick(d, "CopyFromcheckBox", true);
                 Tick(d, "CopyFromcheckBox", false);
                 EXPECT_FALSE(d->findChild<QCheckBox*>("NewPropcheckBox")->isChecked());
                 Type(d, "Fresh");
                 Click(d, "C");
             },
             "C", ""},
            {"a double-click with a new name",
             [](QDialog* d) {
                 Tick(d, "NewPropcheckBox", true);
                 Type(d, "Fresh");
                 emit List(d)->itemDoubleClicked(Item(d, "C"));
                 EXPECT_EQ(d->result(), QDialog::Accepted);
             },
             "Fresh", ""},
            {"a double-click", [](QDialog* d) { emit List(d)->itemDoubleClicked(Item(d, "C")); }, "C", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClusterPropSelector d({"A", "B", "C"}, "B", nullptr);
        EXPECT_EQ(d.windowTitle(), "Select initial grouping property");
        EXPECT_EQ(List(&d)->currentItem()->text(), "B");
        EXPECT_EQ(d.findChild<QLineEdit*>("lineEdit")->text(), "B");
        c.act(&d);
        if (d.result() != QDialog::Accepted) d.accept();
        EXPECT_EQ(d.chosenName, c.chosen);
        EXPECT_EQ(d.copyFromName, c.copyFrom);
    }
}

// Disabled names show but are never chosen; a current name missing from
// the list is put first without being made current.
TEST(ClusterPropSelector, DisabledAndMissingNames)
{
    ClusterPropSelector d({"A", "B", "C"}, {"B"}, "A", nullptr);
    EXPECT_EQ(Item(&d, "B")->flags(), Qt::NoItemFlags);
    Click(&d, "B");
    emit List(&d)->itemDoubleClicked(Item(&d, "B"));
    EXPECT_EQ(d.chosenName, "A");
    EXPECT_EQ(CopyField(&d), "B");

    for (const QString& current : {QString("Z"), QString()}) {
        ClusterPropSelector missing({"A", "B"}, {"A"}, current, nullptr);
        EXPECT_EQ(Entries(&missing), (QStringList{current, "A", "B"}));
        EXPECT_EQ(List(&missing)->currentRow(), -1);
        missing.accept();
        EXPECT_EQ(missing.chosenName, current);
    }
}

// The main window's prompt over the real dialog: the typed new name and the
// property to copy from, or the default name after Cancel.
TEST(ClusterPropSelector, TheGroupingPrompt)
{
    g_objAttribs = {{{"Assay", "1"}, {"Other", "2"}}};
    ObjectTableAlloc(1);
    g_objCount = 1;
    PropListRebuild();
    ModalScript::Answer answer;
    answer.fill = [](QDialog* d) {
        Click(d, "Assay");
        Tick(d, "CopyFromcheckBox", true);
        Type(d, "Assay copy");
    };
    ModalScript::Queue(answer);
    QString name, copyFrom;
    MainAskGroupingProperty(name, copyFrom, "Cluster");
    EXPECT_EQ(name, "Assay copy");
    EXPECT_EQ(copyFrom, "Assay");
    ASSERT_FALSE(ModalScript::ShownLog().isEmpty());
    EXPECT_EQ(ModalScript::ShownLog().last().title, "Select initial grouping property");

    ModalScript::QueueCancel();
    MainAskGroupingProperty(name, copyFrom, "Cluster");
    EXPECT_EQ(name, "Cluster");
    EXPECT_TRUE(copyFrom.isEmpty());
}
