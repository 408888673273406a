// The descriptor dialog: the output proposal, the family mask, the property
// box, the file prompts and Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/Descriptors.h"
#include "molspecific/DescriptorDialog.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "support/TestSupport.h"

namespace {

template <class W>
W* Child(QDialog* d, const char* name)
{
    W* w = d->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

}  // namespace

TEST(DescriptorDialog, TheFormAndTheOutputProposal)
{
    // The constructor takes the input path and fills the output field with a proposal made from it
    // at once, before any user action.
    DescriptorDialog d("/data/set.old.sdf", nullptr);
    EXPECT_EQ(d.windowTitle(), "RDKit Descriptor Calculation");
    EXPECT_TRUE(d.isModal());
    // widget_2 starts hidden, so the panel it holds is not part of the form as opened.
    EXPECT_TRUE(Child<QWidget>(&d, "widget_2")->isHidden());
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit")->text(), "/data/set.old_desc.csv");
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit_input")->text(), "/data/set.old.sdf");
    // All thirteen family boxes, checkBox_1 to checkBox_13, must start checked; the property box
    // checked on the next line starts unchecked.
    for (int k = 1; k <= 13; ++k) EXPECT_TRUE(Child<QCheckBox>(&d, qPrintable(QString("checkBox_%1").arg(k)))->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&d, "checkBox_prop")->isChecked());
    EXPECT_EQ(Child<QCheckBox>(&d, "checkBox_13")->text(), "GETAWAY (273)");

    // Only the text after the last dot of the file name is dropped: "set.old.sdf" keeps "set.old",
    // a name with no dot just gets "_desc.csv" appended, and the dot in the directory "/.hidden"
    // is not taken for an extension.
    const struct {
        const char* path;
        const char* proposal;
    } cases[] = {{"/data/set.old.sdf", "/data/set.old_desc.csv"},
                 {"/data/set", "/data/set_desc.csv"},
                 {"/data/.hidden/x.y.sdf", "/data/.hidden/x.y_desc.csv"}};
    // OutputProposal is static, so the rule is checked on plain strings without going through the
    // dialog's fields.
    for (const auto& c : cases) EXPECT_EQ(DescriptorDialog::OutputProposal(c.path), c.proposal) << c.path;
    // Editing the input proposes again.
    Child<QLineEdit>(&d, "lineEdit_input")->setText("/other/b.sdf");
    // A setText made by the program, not only typing, is enough to replace the output with a fresh
    // proposal.
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit")->text(), "/other/b_desc.csv");
}

TEST(DescriptorDialog, TheBoxesMakeTheMask)
{
    // Each case opens a fresh dialog, applies its action, presses the real OK button and reads the
    // choices back through GetChoices, so no state carries over between cases.
    const struct {
        const char* what;
        std::function<void(DescriptorDialog&)> act;
        int mask;
        bool prop;
    } cases[] = {
        {"as opened", [](DescriptorDialog&) {}, kDescriptorAllMask, false},
        {"Select None", [](DescriptorDialog& d) { Child<QPushButton>(&d, "Button_None")->click(); }, 0, false},
        {"only checkBox_2",
         [](DescriptorDialog& d) {
             // Select None first clears every family box, so the box checked next is the only one
             // that counts towards the mask.
             Child<QPushButton>(&d, "Button_None")->click();
             Child<QCheckBox>(&d, "checkBox_2")->setChecked(true);
         },
         4, false},
        {"only checkBox_1 and checkBox_13",
         [](DescriptorDialog& d) {
             // These two boxes together give 1 | 8192 = 8193, which shows that the bits of several
             // boxes are combined with OR.
             Child<QPushButton>(&d, "Button_None")->click();
             Child<QCheckBox>(&d, "checkBox_1")->setChecked(true);
             Child<QCheckBox>(&d, "checkBox_13")->setChecked(true);
         },
         1 | 8192, false},
        {"properties, None then All: the property box stays",
         [](DescriptorDialog& d) {
             // Both Button_None and Button_All leave the property box alone: it is checked here
             // and is still checked after both clicks, while the mask comes back to
             // kDescriptorAllMask.
             Child<QCheckBox>(&d, "checkBox_prop")->setChecked(true);
             Child<QPushButton>(&d, "Button_None")->click();
             Child<QPushButton>(&d, "Button_All")->click();
         },
         kDescriptorAllMask, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DescriptorDialog d("/data/set.sdf", nullptr);
        c.act(d);
        // Clicking the button box's OK goes through its accepted signal, so result() reads
        // Accepted as it would after a user click.
        Child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        QString in, out;
        // prop starts as the opposite of the expected value and mask starts at -1, which no case
        // expects, so the checks prove GetChoices writes both out-parameters.
        bool prop = !c.prop;
        int mask = -1;
        d.GetChoices(in, out, prop, mask);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(prop, c.prop);
        // The boxes never touch the paths: the output stays the proposal made from
        // "/data/set.sdf".
        EXPECT_EQ(in, "/data/set.sdf");
        EXPECT_EQ(out, "/data/set_desc.csv");
    }
}

TEST(DescriptorDialog, TypedAndChosenPathsAndTheFilePrompts)
{
    DescriptorDialog d("/data/set.sdf", nullptr);
    // A typed output is taken as typed.
    Child<QLineEdit>(&d, "lineEdit")->setText("  relative dir/out put.csv");
    d.accept();
    QString in, out;
    bool prop = true;
    int mask = 0;
    d.GetChoices(in, out, prop, mask);
    EXPECT_EQ(out, "  relative dir/out put.csv");

    // The output prompt: cancelled changes nothing; a choice is shown.
    ModalScript::ClearShown();
    ModalScript::QueueCancel();
    // toolButton opens the output save prompt, and the queued cancel answers it without touching
    // the field.
    Child<QPushButton>(&d, "toolButton")->click();
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit")->text(), "  relative dir/out put.csv");
    ModalScript::QueueText("/chosen/o.csv");
    Child<QPushButton>(&d, "toolButton")->click();
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit")->text(), "/chosen/o.csv");
    // The input prompt proposes a new output.
    ModalScript::QueueCancel();
    // toolButton_2 opens the input prompt; cancelling it leaves the input as it was.
    Child<QPushButton>(&d, "toolButton_2")->click();
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit_input")->text(), "/data/set.sdf");
    ModalScript::QueueText("/in/put.sdf");
    Child<QPushButton>(&d, "toolButton_2")->click();
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit_input")->text(), "/in/put.sdf");
    // A chosen input makes a fresh proposal that overwrites the output chosen earlier.
    EXPECT_EQ(Child<QLineEdit>(&d, "lineEdit")->text(), "/in/put_desc.csv");

    const QList<ModalScript::Shown>& shown = ModalScript::ShownLog();
    // The log holds four prompts in click order: 0 and 1 are the output prompts and 2 and 3 the
    // input prompts, and the input prompt carries the sdf filter as its informative text.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].kind, ModalScript::Kind::SaveFile);
    EXPECT_EQ(shown[0].text, "Output File");
    EXPECT_EQ(shown[2].kind, ModalScript::Kind::OpenFile);
    EXPECT_EQ(shown[2].text, "Input File");
    EXPECT_EQ(shown[2].informative, "sdf (*.sdf)");
}

TEST(DescriptorDialog, CancelRunsNoBatch)
{
    QTemporaryDir dir;
    // Pg_DescriptorBatch proposes its paths from the global g_dataFile, so the global is saved and
    // restored around each run, and the temporary directory keeps the output file out of real
    // data.
    const QString saved = g_dataFile;
    g_dataFile = dir.path() + "/set.sdf";
    ModalScript::ClearShown();
    // The queued cancel answers the descriptor dialog itself; one logged prompt and no output file
    // show that Cancel stops before anything is written.
    ModalScript::QueueCancel();
    Pg_DescriptorBatch();
    g_dataFile = saved;
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/set_desc.csv"));

    // OK with the proposal over an empty table: the header and the message.
    g_dataFile = dir.path() + "/set.sdf";
    ModalScript::ClearShown();
    ModalScript::Answer ok;
    // fill runs on the dialog before it is accepted; with every family cleared there are no
    // descriptor columns, so the header holds only index, Name and smile.
    ok.fill = [](QDialog* d) { Child<QPushButton>(d, "Button_None")->click(); };
    ModalScript::Queue(ok);
    Pg_DescriptorBatch();
    g_dataFile = saved;
    QFile file(dir.path() + "/set_desc.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "index,Name,smile\n");
    // The second logged prompt is the completion message, which names the output file that was
    // written.
    ASSERT_EQ(ModalScript::ShownLog().size(), 2);
    EXPECT_EQ(ModalScript::ShownLog()[1].text, "Descriptors saved in " + dir.path() + "/set_desc.csv");
}
