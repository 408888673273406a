// The property import dialog: its form, reading the file's header (Return
// with the focus, Browse, bad and odd files, a FIFO), and the import it runs on a
// real data set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "molspecific/PgHooks.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

namespace {

// Collects the box's texts in order, so a test can compare the whole list at once; an empty box
// gives an empty list.
QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int k = 0; k < box->count(); ++k) out << box->itemText(k);
    return out;
}

// Keeps only the info popups from the modal log and formats each one as text, a slash and its
// seconds value, so "Cannot open file/2" is the text "Cannot open file" with the value 2.
QStringList Popups()
{
    QStringList out;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::InfoPopup) out << QString("%1/%2").arg(s.text).arg(s.seconds);
    return out;
}

// Each test opens its own data and files through the ChemSet base; SetUp clears the modal log so
// the popups a test checks are its own.
class ImportFile : public chemtest::ChemSet {
protected:
    void SetUp() override
    {
        chemtest::ChemSet::SetUp();
        ModalScript::ClearShown();
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        // The file is created under the fixture's folder; a failed open is recorded as a non-fatal
        // failure and the path is still returned.
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes when it goes out of scope on return, so the bytes are on disk before
        // any dialog reads them.
        return Path(name);
    }
    // The dialog shown and active, the path field holding the focus.
    static void Show(ImportFileDlg& d)
    {
        d.show();
        // Both calls, plus the event processing, are needed before the field can really hold the
        // focus; the dialog reads the header only when Return is pressed while the field has the
        // focus.
        QApplication::setActiveWindow(&d);
        d.activateWindow();
        d.FileNamelineEdit->setFocus();
        ProcessEvents();
        // An ASSERT inside a void helper leaves only this helper, not the calling test.
        ASSERT_TRUE(d.FileNamelineEdit->hasFocus());
    }
    // Types the path and presses Return in the field.
    static void Enter(ImportFileDlg& d, const QString& path)
    {
        d.FileNamelineEdit->setText(path);
        QTest::keyClick(d.FileNamelineEdit, Qt::Key_Return);
    }
};

}  // namespace

TEST_F(ImportFile, TheForm)
{
    // The benzene data set gives 163 objects to key on.
    ASSERT_EQ(Open("bzr.sdf", chemtest::Bzr()), 163);
    ImportFileDlg d(nullptr);
    EXPECT_EQ(d.windowTitle(), "Dialog");
    EXPECT_EQ(d.objectName(), "ImportFileDialog");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    QStringList labels;
    for (QLabel* label : d.findChildren<QLabel*>()) labels << label->text();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"From data", "From file", "Input File:", "Select common property:"}));
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"BrowseButton", "Browse"}, {"Ok", "Ok"}, {"Cancel", "Cancel"}};
    for (const auto& b : buttons) {
        auto* button = d.findChild<QPushButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
        // With NoFocus a button click leaves the focus where it was.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The key choices are the property list's names, including " Title" with its leading space.
    EXPECT_EQ(Items(d.comboBoxprog), PropListNames(true));
    EXPECT_TRUE(Items(d.comboBoxprog).contains(" Title"));
    EXPECT_TRUE(Items(d.comboBoxFile).isEmpty());
    Show(d);
    EXPECT_EQ(QApplication::focusWidget(), d.FileNamelineEdit);

    // Browse: "Open File" in the data file's folder; Cancel changes nothing.
    ModalScript::ClearShown();
    // The next file prompt is answered with Cancel, so the path field should stay empty.
    ModalScript::QueueCancel();
    d.BrowseButton->click();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    const ModalScript::Shown& prompt = ModalScript::ShownLog()[0];
    EXPECT_EQ(prompt.kind, ModalScript::Kind::OpenFile);
    EXPECT_EQ(prompt.text, "Open File");
    EXPECT_EQ(prompt.defaultText, Pg_DataParentDir());
    // Canonical paths are compared so that symlinks in the temporary folder's path do not matter.
    EXPECT_EQ(QDir(prompt.defaultText).canonicalPath(), QDir(m_dir.path()).canonicalPath());
    EXPECT_EQ(prompt.informative, "Text file (*.csv);;All (*.*)");
    EXPECT_TRUE(d.FileNamelineEdit->text().isEmpty());

    // Without a data set there is nothing to key on.
    ObjectOpenFiles({});
    ImportFileDlg empty(nullptr);
    EXPECT_EQ(empty.comboBoxprog->count(), 0);
}

TEST_F(ImportFile, TheHeaderGivesTheFileColumns)
{
    ImportFileDlg d(nullptr);
    Show(d);
    // Empty parts between or after semicolons are dropped: "id;;name;" gives the two columns id
    // and name.
    const QString first = Write("a.csv", "id;;name;\n1;x;y\n");
    Enter(d, first);
    EXPECT_EQ(Items(d.comboBoxFile), (QStringList{"id", "name"}));
    EXPECT_EQ(d.filePath, first);

    // Other files, each read with Return; what a bad one leaves.
    const struct {
        const char* what;
        QByteArray bytes;  // empty: no such file
        QStringList columns;
        QString popup;
    } cases[] = {
        {"a second file replaces the columns", "key;v1;v2\n", {"key", "v1", "v2"}, ""},
        {"CR LF line ends", "k;name\r\n1;a\r\n", {"k", "name"}, ""},
        {"UTF-8", "cl\xc3\xa9;x\n", {QString::fromUtf8("cl\xc3\xa9"), "x"}, ""},
        {"no line end", "only", {"only"}, ""},
        {"an empty first line keeps the list", "\nid;x\n", {"only"}, ""},
        {"an empty file keeps the list", "", {"only"}, ""},
        {"a file that cannot be read keeps the list", "", {"only"}, "Cannot open file/2"},
        {"a first line past 1 MiB is refused", QByteArray(ImportFileDlg::kHeaderMaxBytes + 10, 'a') + "\n",
         {"only"}, "The first line of the file is too long/2"},
    };
    // Numbers the written files f1.csv, f2.csv and so on, so no case reads a file left by an
    // earlier one.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::ClearShown();
        // Only the unreadable case reads a path that was never written; the empty-file case writes
        // a real file of zero bytes.
        const QString path = !c.popup.isEmpty() && c.bytes.isEmpty() ? Path("missing.csv")
                                                                       : Write(QString("f%1.csv").arg(++n), c.bytes);
        QString err;
        // Stdout holds the slot's trace line, printed once for each Return, and stderr is kept for
        // the long-line check below.
        const QString out = CapturedStdout([&] { err = CapturedStderr([&] { Enter(d, path); }); });
        EXPECT_EQ(out, "on_FileNamelineEdit_editingFinished\n");
        // The "no line end" case sets the list to {"only"}; each later case that fails or reads
        // nothing leaves that list unchanged.
        EXPECT_EQ(Items(d.comboBoxFile), c.columns);
        // The stored path follows the field even when the read fails.
        EXPECT_EQ(d.filePath, path);
        EXPECT_EQ(Popups(), c.popup.isEmpty() ? QStringList() : QStringList{c.popup});
        if (QString(c.what).contains("1 MiB")) EXPECT_TRUE(err.contains("longer than")) << err.toStdString();
    }

    // A FIFO whose writer never ends it is refused before a byte is read:
    // the window does not wait on it.
    {
        // The writer of this FIFO never closes it; the test relies on the dialog refusing it
        // rather than blocking in the read.
        StalledFifo fifo(Path("fifo.csv"), "f1;f2\n");
        ASSERT_TRUE(fifo.Active());
        ModalScript::ClearShown();
        CapturedStdout([&] { Enter(d, Path("fifo.csv")); });
        EXPECT_EQ(Items(d.comboBoxFile), QStringList{"only"});
        EXPECT_EQ(Popups(), QStringList{"Cannot open file: it is not a regular file/2"});
    }

    // The field's signal without the focus reads nothing.
    const QString other = Write("other.csv", "p;q\n");
    d.FileNamelineEdit->setText(other);
    d.comboBoxFile->setFocus();
    ProcessEvents();
    EXPECT_FALSE(d.FileNamelineEdit->hasFocus());
    // Emitting the signal directly, with the focus on the combo box, stands for the field losing
    // the focus without a Return press.
    emit d.FileNamelineEdit->editingFinished();
    EXPECT_EQ(Items(d.comboBoxFile), QStringList{"only"});

    // Browse reads the pick at once, wherever the focus is.
    ModalScript::QueueText(other);
    d.BrowseButton->click();
    EXPECT_EQ(d.FileNamelineEdit->text(), other);
    EXPECT_EQ(Items(d.comboBoxFile), (QStringList{"p", "q"}));
    EXPECT_EQ(d.filePath, other);
}

TEST_F(ImportFile, OkImportsTheFileKeyedOnTheChosenProperty)
{
    ASSERT_EQ(Open("bzr.sdf", chemtest::Bzr()), 163);
    // Objects 3 and 10 are matched through their titles.
    const QString a = ObjectGetAttrib(3, " Title"), b = ObjectGetAttrib(10, " Title");
    ASSERT_FALSE(a.isEmpty());
    // CR LF line ends: the key column is the last one.
    const QString path = Write("keys.csv", ("score;name\r\n1.5;" + a + "\r\n2.5;" + b + "\r\nx;nobody\r\n").toUtf8());

    ModalScript::Answer ok;
    // The queued answer fills the dialog while Exec is showing it.
    ok.fill = [&](QDialog* dialog) {
        auto* d = static_cast<ImportFileDlg*>(dialog);
        Show(*d);
        Enter(*d, path);
        d->comboBoxFile->setCurrentText("name");
        d->comboBoxprog->setCurrentText(" Title");
    };
    ModalScript::Queue(ok);
    ImportFileDlg d(nullptr);
    // Stdout is captured to keep the slot's trace out of the test's output.
    CapturedStdout([&] { ModalScript::Exec(&d); });
    EXPECT_EQ(Popups(), QStringList{"2 objects properties imported\n/2"});
    EXPECT_EQ(ObjectGetAttrib(3, "score"), "1.5");
    EXPECT_EQ(ObjectGetAttrib(10, "score"), "2.5");
    EXPECT_GE(PropListColumnOf("score"), 0);

    // A header with an empty part and UTF-8 names: each value under its own header.
    ModalScript::ClearShown();
    // The empty header part is left out of the column choices, yet each value still lands under
    // its own header: in the row, "α-1" (the third field) goes to clé and "3.5" to score, with
    // nothing shifted into the empty column.
    const QString empty = Write("empty.csv", QString("name;;cl\u00e9;score;\n" + a + ";;\u03b1-1;3.5\n").toUtf8());
    ok.fill = [&](QDialog* dialog) {
        auto* d = static_cast<ImportFileDlg*>(dialog);
        Show(*d);
        Enter(*d, empty);
        EXPECT_EQ(Items(d->comboBoxFile), (QStringList{"name", QString::fromUtf8("cl\xc3\xa9"), "score"}));
        d->comboBoxFile->setCurrentText("name");
        d->comboBoxprog->setCurrentText(" Title");
    };
    ModalScript::Queue(ok);
    ImportFileDlg again(nullptr);
    CapturedStdout([&] { ModalScript::Exec(&again); });
    EXPECT_EQ(Popups(), QStringList{"1 objects properties imported\n/2"});
    EXPECT_EQ(ObjectGetAttrib(3, QString::fromUtf8("cl\xc3\xa9")), QString::fromUtf8("\xce\xb1-1"));
    EXPECT_EQ(ObjectGetAttrib(3, "score"), "3.5");
    // The empty header part does not create a property with an empty name.
    EXPECT_LT(PropListColumnOf(""), 0);

    // Ok with no header read.
    ModalScript::ClearShown();
    // An answer without a fill accepts the dialog before any header has been read.
    ModalScript::Queue(ModalScript::Answer());
    ImportFileDlg unread(nullptr);
    ModalScript::Exec(&unread);
    EXPECT_EQ(Popups(), QStringList{"Failed to read input file/2"});
}
