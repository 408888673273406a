// Message boxes, questions, the info popup, the progress dialog, the status
// fields and the one-line prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "support/TestSupport.h"
#include "sirelmain/InfoPopup.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

namespace {

// Finds the progress dialog's cancel button by its caption "Stop" and returns nullptr when no
// button has that caption, so callers assert on the result before clicking it.
QPushButton* StopButton(QProgressDialog* dlg)
{
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == "Stop") return b;
    return nullptr;
}

// Only lists notes parented under the given widget, so a test sees just the popups that belong to
// its own window.
QList<myInfoDlg*> Popups(QWidget* parent) { return parent->findChildren<myInfoDlg*>(); }

}  // namespace

// Each call below is recorded in the log whether or not it was answered, so the log should hold
// two messages and three questions, five entries in all.
TEST(MainMessages, MessagesAndQuestionsGoThroughTheScriptedSeam)
{
    ModalScript::Enable();
    MainMessage("<b>Plain</b> text");
    MainMessageC("caf\xC3\xA9");
    ModalScript::QueueButton(QMessageBox::Ok);
    // One queued answer is used up by one question, so the next question gets only what is queued
    // after it.
    EXPECT_TRUE(MainAskOkCancel("Title", "Save modifications?", "info"));
    ModalScript::QueueButton(QMessageBox::Cancel);
    EXPECT_FALSE(MainAskOkCancel("Title", "Again?", ""));
    EXPECT_FALSE(MainAskOkCancel("Title", "Unanswered", ""));  // closing the box is not OK

    const QList<ModalScript::Shown>& log = ModalScript::ShownLog();
    // Besides the count, the checks confirm that markup is logged as typed and that the C variant
    // decodes its bytes as UTF-8.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0].kind, ModalScript::Kind::Message);
    EXPECT_EQ(log[0].text, "<b>Plain</b> text");
    EXPECT_EQ(log[1].text, QString::fromUtf8("café"));
    EXPECT_EQ(log[2].kind, ModalScript::Kind::Question);
    EXPECT_EQ(log[2].title, "Title");
    EXPECT_EQ(log[2].informative, "info");
}

// A question keeps the first answer it gets.  On a machine too busy to take
// the box down at once, a key typed after the answering one reaches the box
// in the same batch of input: Return (Yes, resume) followed by Escape must
// not become No, which would start a new session over the journal.
TEST(MainMessages, AQuestionKeepsItsFirstAnswer)
{
    // Scripting is off here so that a real message box opens and receives real key events.
    ModalScript::Disable();
    SirelMain window;
    window.show();
    ProcessEvents();
    struct Case {
        Qt::Key first, second;
        int resumed;  // MainAskResumeSession: 1 resume, 2 new session
    };
    // In each case the expected result is the meaning of the first key: Return then Escape must
    // resume (1), and Escape then Return must start a new session (2).
    for (const Case& c : {Case{Qt::Key_Return, Qt::Key_Escape, 1}, Case{Qt::Key_Escape, Qt::Key_Return, 2}}) {
        SCOPED_TRACE(c.resumed);
        // A zero-delay timer fires once MainAskResumeSession has its box up and is running the
        // box's event loop.
        QTimer::singleShot(0, [&c] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // Keys go to the box's focused button when there is one, and otherwise to the box
            // itself.
            QWidget* to = box->focusWidget() ? box->focusWidget() : box;
            for (Qt::Key key : {c.first, c.second}) {
                // Posting instead of sending puts all four events in the queue before the box
                // handles the first one, which reproduces the busy-machine batch.
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            }
        });
        EXPECT_EQ(MainAskResumeSession(), c.resumed);
    }
    // Turns the scripted seam back on for later tests, since this test turned it off.
    ModalScript::Enable();
}

TEST(MainTextInput, CancelGivesFalseAndAnEmptyTextAndInputsAreNeverTraced)
{
    ModalScript::Enable();
    SirelMain window;
    // Starting with text already in `out` shows that Cancel clears it rather than leaving the old
    // value.
    QString out = "left over";
    ModalScript::QueueCancel();
    EXPECT_FALSE(MainTextInput(out, "Please enter Threshold", "Threshold %", "70"));
    EXPECT_TRUE(out.isEmpty());

    ModalScript::QueueText("s3cret");
    EXPECT_TRUE(MainTextInput(out, "Password", "Password", ""));
    EXPECT_EQ(out, "s3cret");

    // Both prompts are logged as Text entries, the password one included, but only the first is
    // checked field by field.
    ASSERT_EQ(ModalScript::ShownLog().size(), 2);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Text);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Please enter Threshold");
    EXPECT_EQ(ModalScript::ShownLog()[0].text, "Threshold %");
    EXPECT_EQ(ModalScript::ShownLog()[0].defaultText, "70");
    // The typed password must not appear in the window's log view.
    EXPECT_FALSE(window.LogView()->toPlainText().contains("s3cret"));
}

TEST(MainStatusText, LineEndsBecomeBlanksInEveryVariant)
{
    SirelMain window;
    struct Case {
        int field;
        const char* text;
        const char* shown;
    } cases[] = {{0, "a\nb", "a b"}, {1, "\nx\n\ny", " x  y"}, {4, "fps 60", "fps 60"}, {3, "a\r\nb", "a\r b"}};
    for (const Case& c : cases) {
        MainStatusText(QString::fromUtf8(c.text), c.field);
        EXPECT_EQ(window.StatusLabel(c.field)->text(), QString::fromUtf8(c.shown)) << c.text;
    }
    // The C variant takes UTF-8 bytes, so "\xC3\xA9" shows as é.
    MainStatusTextC("Create SuperCluster\n\xC3\xA9", 0);
    EXPECT_EQ(window.StatusLabel(0)->text(), QString::fromUtf8("Create SuperCluster é"));
    MainStatusTextNow("Create\nSubClusters", 2);
    EXPECT_EQ(window.StatusLabel(2)->text(), "Create SubClusters");

    // Object texts come from data: shown as typed, never as markup.
    MainStatusText("<img src=x>", 0);
    EXPECT_EQ(window.StatusLabel(0)->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.StatusLabel(0)->text(), "<img src=x>");

    // Field 5 is out of range for the five labels (0 to 4), so the call must do nothing.
    MainStatusText("ignored", 5);  // outside the five fields: no crash
    EXPECT_EQ(window.StatusLabel(5), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window.StatusLabel(i)->parentWidget(), window.statusBar());
}

TEST(MainProgress, StopPressedDuringTheLoopEndsItAndStaysStopped)
{
    SirelMain window;
    MainProgressCreate(1000, "Reading");
    QProgressDialog* dlg = window.m_progress;
    ASSERT_TRUE(dlg);
    // The dialog has no parent, yet it is window-modal.
    EXPECT_EQ(dlg->parent(), nullptr);
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dlg->maximum(), 1000);
    EXPECT_EQ(dlg->labelText(), "Reading");
    QPushButton* stop = StopButton(dlg);
    ASSERT_TRUE(stop);

    // The user's press is an event waiting in the queue; the loop's own
    // updates let the event loop run and see it, at the next one shown (at
    // most 100 ms apart).
    QMetaObject::invokeMethod(stop, "click", Qt::QueuedConnection);
    int i = 0;
    for (; i < 1000; ++i) {
        if (!MainProgressUpdate(i, QString("object %1").arg(i))) break;
        QThread::msleep(1);
    }
    // The loop must have stopped early, at an update shown after the queued click was delivered.
    EXPECT_LT(i, 999);
    EXPECT_TRUE(dlg->wasCanceled());
    // From then on every update says stop, the maximum included.
    EXPECT_FALSE(MainProgressUpdate(i + 1, "x"));
    EXPECT_FALSE(MainProgressUpdate(1000, "x"));
    // Closing hides the dialog; whether it is deleted is checked in the next test.
    MainProgressClose();
    EXPECT_FALSE(dlg->isVisible());
}

TEST(MainProgress, UpdatesRunUntilStopAndEachCreateMakesANewDialog)
{
    SirelMain window;
    MainProgressCreate(5, "");
    QPointer<QProgressDialog> first = window.m_progress;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(MainProgressUpdate(i, QString::number(i)));
    EXPECT_EQ(first->labelText(), "0");  // the later ones came within 100 ms: not shown
    // The final update goes through the 100 ms throttle unchanged, so the label reads "5".
    EXPECT_TRUE(MainProgressUpdate(5, "5"));  // the maximum always is
    EXPECT_EQ(first->labelText(), "5");
    StopButton(first)->click();
    // Once Stop is clicked, even an update at the maximum reports stop.
    EXPECT_FALSE(MainProgressUpdate(5, ""));
    MainProgressClose();

    MainProgressCreate(3, "<b>file.sdf</b>");
    ASSERT_TRUE(window.m_progress);
    // A second Create replaces the dialog and does not reuse the stopped one.
    EXPECT_NE(window.m_progress, first.data());
    EXPECT_TRUE(MainProgressUpdate(1, "<b>file.sdf</b>"));  // a fresh dialog is not stopped
    QLabel* label = window.m_progress->findChild<QLabel*>();
    ASSERT_TRUE(label);
    // The file name is shown as plain text, so "<b>" appears literally.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    ProcessEvents();
    EXPECT_TRUE(first.isNull());  // the superseded dialog is deleted
}

TEST(MainProgress, ScriptedStopWorksWithAndWithoutTheWindow)
{
    ModalScript::Enable();
    // With 3 queued, updates 0 and 1 go on and the third update (index 2) stops; the stop then
    // holds for later updates.
    ModalScript::QueueProgressStop(3);
    MainProgressCreate(10, "");
    EXPECT_TRUE(MainProgressUpdate(0, ""));
    EXPECT_TRUE(MainProgressUpdate(1, ""));
    EXPECT_FALSE(MainProgressUpdate(2, ""));
    EXPECT_FALSE(MainProgressUpdate(3, ""));
    // A new Create starts over with no stop pending.
    MainProgressCreate(10, "");
    EXPECT_TRUE(MainProgressUpdate(0, ""));

    SirelMain window;
    MainProgressCreate(10, "");
    // With no count given, the very next update stops, and with a window present the real dialog
    // is marked as canceled.
    ModalScript::QueueProgressStop();
    EXPECT_FALSE(MainProgressUpdate(0, ""));
    EXPECT_TRUE(window.m_progress->wasCanceled());
    EXPECT_FALSE(MainProgressUpdate(1, ""));
}

TEST(MainInfoPopup, ZeroSecondsClosesAtTheNextPassAndTheFocusStays)
{
    // Scripting is off so that a real note is built and its timer runs.
    ModalScript::Disable();  // the real note, driven by the event loop
    SirelMain window;
    auto* edit = new QLineEdit(&window);
    window.setCentralWidget(edit);
    window.show();
    window.activateWindow();
    edit->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // A time of zero seconds keeps the note up only until the event loop's next pass.
    MainInfoPopup("<b>Aromaticity detection canceled</b>\nSubsequent structure searches might be inaccurate", 0);
    QList<myInfoDlg*> notes = Popups(&window);
    ASSERT_EQ(notes.size(), 1);
    QPointer<myInfoDlg> note = notes[0];
    EXPECT_TRUE(note->isVisible());
    // The note is a separate, non-modal window with no title bar that stays above other windows.
    EXPECT_FALSE(note->isModal());
    EXPECT_TRUE(note->isWindow());
    Qt::WindowFlags flags = note->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowTitleHint);
    // The text is plain, so "<b>" stays literal; the bold comes from the label's font instead.
    EXPECT_EQ(note->Label()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->Label()->font().bold());
    EXPECT_EQ(note->Label()->text(),
              "<b>Aromaticity detection canceled</b>\nSubsequent structure searches might be inaccurate");
    // Showing the note must not take focus away from the edit field.
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // A single pass both closes the note and deletes it.
    ProcessEvents();
    EXPECT_TRUE(note.isNull());
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(MainInfoPopup, AClickClosesItBeforeItsTime)
{
    ModalScript::Disable();
    SirelMain window;
    window.show();
    ProcessEvents();
    // Sixty seconds cannot run out during the test, so only the click can close the note.
    MainInfoPopup("Note", 60);
    ProcessEvents();
    QList<myInfoDlg*> notes = Popups(&window);
    ASSERT_EQ(notes.size(), 1);
    QPointer<myInfoDlg> note = notes[0];
    EXPECT_TRUE(note->isVisible());
    QTest::mouseClick(note.data(), Qt::LeftButton);
    // The click hides the note at once, but it is deleted only on the next pass.
    EXPECT_FALSE(note && note->isVisible());
    ProcessEvents();
    EXPECT_TRUE(note.isNull());
}

TEST(MainInfoPopup, ScriptedRunsRecordTheNoteAndShowNothing)
{
    ModalScript::Enable();
    SirelMain window;
    // In scripted runs the note is only logged, with its time in seconds, and no window is
    // created.
    MainInfoPopup("Reading done", 2);
    EXPECT_TRUE(Popups(&window).isEmpty());
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::InfoPopup);
    EXPECT_EQ(ModalScript::ShownLog()[0].seconds, 2);
}
