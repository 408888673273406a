// The vendor query dialog: which lines are sent and how, where answers
// land, the account it remembers, and closing or searching again while a
// batch is still being handed to the client.
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pluginsrc/molspecific/VendorFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/TestSupport.h"

using namespace vendortest;

namespace {

// The fixture adds query readers on top of VendorService, whose loopback server records each
// request in requests() in the order it arrives.
class VendorDialog : public VendorService {
protected:
    // Gets back the query each request carried: lookups are GETs with the query in the "molecule"
    // URL parameter, and searches are POSTs with it in the JSON body's "Structure" field.
    QStringList SentQueries() const
    {
        QStringList sent;
        for (const VendorRequest& r : server.requests())
            sent << (r.method == "GET" ? QueryValue(r.target, "molecule")
                                       : QJsonDocument::fromJson(r.body).object().value("Structure").toString());
        return sent;
    }
    // Gathers one column as text through Cell, one entry per table row, so the list lines up with
    // the rows of the typed input.
    static QStringList Column(QTableWidget* t, int column)
    {
        QStringList texts;
        for (int row = 0; row < t->rowCount(); ++row) texts << Cell(t, row, column);
        return texts;
    }
};

}  // namespace

TEST_F(VendorDialog, OnlyUsableLinesAreSentCleanedAndEveryLineHasARow)
{
    struct Case {
        QString text;
        QStringList sent;
        QStringList queryColumn;
        bool okEnabled;
    };
    const Case cases[] = {
            {"CC\nC C O\n\n   \nCCN", {"CCO", "CCN"}, {"CCO", "CCN", "<none>", "<none>", "<none>"}, true},
            {"CC\n\nO\n", {}, {"<none>", "<none>", "<none>", "<none>"}, false},
            {"  CCO  \tC", {"CCOC"}, {"CCOC"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The server lives across cases, so before marks where this case's requests begin and
        // mid(before) keeps only those.
        const int before = server.requests().size();
        MolportDialog* d = NewDialog();
        Search(d, c.text);
        ASSERT_TRUE(Answered(d));
        // This waits until the expected number of requests has arrived, for up to 10 seconds,
        // because the answers can come back before every request has reached the server.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= before + c.sent.size(); }, 10000));
        QStringList sent = SentQueries().mid(before);
        sent.sort();
        QStringList expected = c.sent;
        expected.sort();
        EXPECT_EQ(sent, expected);  // two connections: either may arrive first
        EXPECT_EQ(Column(d->queryTable(), 0), c.queryColumn);
        // The status table gets exactly one row per query row, including the rows for lines that
        // were not sent.
        EXPECT_EQ(d->statusTable()->rowCount(), c.queryColumn.size());
        EXPECT_EQ(Child<QPushButton>(d, "pushButton_import")->isEnabled(), c.okEnabled);
        // Once a search has run, the query table is shown and the text edit where the lines were
        // typed is hidden.
        EXPECT_TRUE(d->queryTable()->isVisibleTo(d));
        EXPECT_FALSE(Child<QTextEdit>(d, "textEdit")->isVisibleTo(d));
    }
}

TEST_F(VendorDialog, LookupsKeyByTheTypedIdentifierAndSearchesByTheVendorsOwn)
{
    MolportDialog* d = NewDialog();
    // The repeated CCO line is sent twice, not deduplicated before sending.
    Search(d, "CCO\nCCO\nCCN");
    ASSERT_TRUE(Answered(d));
    QStringList sent = SentQueries();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"CCN", "CCO", "CCO"}));
    // Both answers of the twice-typed line land in its first row.
    EXPECT_EQ(Column(d->statusTable(), 0), (QStringList{"Ok", "<none>", "Ok"}));
    // Results are keyed by the identifier typed for a lookup, so the two CCO answers collapse into
    // a single map entry.
    EXPECT_EQ(d->results(), (QMap<QString, QString>{{"CCO", "CCO"}, {"CCN", "CCN"}}));

    // Newsearch empties the results before the next search.
    Child<QPushButton>(d, "Newsearch")->click();
    EXPECT_TRUE(d->results().isEmpty());
    // For a search the echo answers with "MP-" plus the structure, and the result key is that
    // identifier, not the typed text.
    Search(d, "c1ccccc1", true);
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(d->results(), (QMap<QString, QString>{{"MP-c1ccccc1", "c1ccccc1"}}));
    EXPECT_EQ(Cell(d->statusTable(), 0, 1), "1");
}

TEST_F(VendorDialog, EachTypeButtonSendsItsCodeWithTheCountAndSimilarity)
{
    // Each pair is a radio button name and the "Search Type" code it must send; the list is not in
    // name order, so each button is checked on its own code.
    const QList<QPair<const char*, int>> types{{"r4", 5}, {"r1", 3}, {"r2", 6}, {"r5", 1}, {"r3", 4}, {"r6", 2}};
    MolportDialog* d = NewDialog();
    Child<QSlider>(d, "horizontalSlider_count")->setValue(25);
    // Setting spinBox_2 moves the similarity slider as well, and the body later carries it as
    // 0.75.
    Child<QSpinBox>(d, "spinBox_2")->setValue(75);
    EXPECT_EQ(Child<QSlider>(d, "horizontalSlider_sim")->value(), 75);
    for (const auto& t : types) {
        const int before = server.requests().size();
        Search(d, "CCO", true, t.first);
        ASSERT_TRUE(Answered(d));
        // Each search sends exactly one request, whose JSON body is read back from the last
        // recorded request.
        ASSERT_EQ(server.requests().size(), before + 1);
        const QJsonObject body = QJsonDocument::fromJson(server.requests().last().body).object();
        EXPECT_EQ(body.value("Search Type").toInt(), t.second) << t.first;
        EXPECT_EQ(body.value("Maximum Result Count").toInt(), 25);
        // The expected value is passed through float because the client takes the similarity as a
        // float.
        EXPECT_DOUBLE_EQ(body.value("Chemical Similarity Index").toDouble(), double(0.75f));
        // Newsearch between rounds makes each Search start from a cleared form.
        Child<QPushButton>(d, "Newsearch")->click();
    }
}

TEST_F(VendorDialog, TheModeAndTypeButtonsEnableTheirOptions)
{
    // The time-out set in the options is shown in the label text, here as 37 seconds.
    g_pgOptions.molportTimeout = 37;
    MolportDialog* d = NewDialog();
    EXPECT_EQ(d->windowTitle(), "Query MolPort");
    EXPECT_EQ(Child<QLabel>(d, "label_timeout")->text(),
              "Query Time Out is set to 37 seconds. \nTime Out setting can be modified at File->Preferences->MolPort "
              "menu preferences.");
    auto* group = Child<QWidget>(d, "groupBox_type");
    auto* similarity = Child<QWidget>(d, "horizontalSlider_sim");
    auto* count = Child<QWidget>(d, "spinBox_3");
    // As opened, both the search-type group and the similarity slider are disabled.
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(similarity->isEnabled());
    Child<QRadioButton>(d, "r1")->click();  // a type button while the group is off: only the similarity
    Child<QRadioButton>(d, "radioButton_sim")->click();
    // The similarity mode turns on the type group, the similarity slider and the count box.
    EXPECT_TRUE(group->isEnabled());
    EXPECT_TRUE(similarity->isEnabled());
    EXPECT_TRUE(count->isEnabled());
    // r5 turns the similarity slider off but keeps the count box; r3 turns the slider on again.
    Child<QRadioButton>(d, "r5")->click();
    EXPECT_FALSE(similarity->isEnabled());
    EXPECT_TRUE(count->isEnabled());
    Child<QRadioButton>(d, "r3")->click();
    EXPECT_TRUE(similarity->isEnabled());
    // The identifier mode turns the count box off.
    Child<QRadioButton>(d, "radioButton_molid")->click();
    EXPECT_FALSE(count->isEnabled());
}

TEST_F(VendorDialog, ClearLeavesNumberedHeaders)
{
    MolportDialog* d = NewDialog();
    // Before any search, the status table's third column is titled "Message".
    EXPECT_EQ(d->statusTable()->horizontalHeaderItem(2)->text(), "Message");
    Search(d, "CCO");
    ASSERT_TRUE(Answered(d));
    Child<QPushButton>(d, "Newsearch")->click();
    // After Newsearch both tables lose their header items, so the model falls back to Qt's section
    // numbers and column 0 reads "1"; one empty row is left in each table.
    for (QTableWidget* t : {d->queryTable(), d->statusTable()}) {
        EXPECT_EQ(t->horizontalHeaderItem(0), nullptr);
        EXPECT_EQ(t->model()->headerData(0, Qt::Horizontal).toString(), "1");
        EXPECT_EQ(t->rowCount(), 1);
        EXPECT_EQ(t->item(0, 0), nullptr);
    }
    // Newsearch also brings back the empty text edit in place of the query table.
    EXPECT_FALSE(d->queryTable()->isVisibleTo(d));
    EXPECT_TRUE(Child<QTextEdit>(d, "textEdit")->isVisibleTo(d));
    EXPECT_TRUE(Child<QTextEdit>(d, "textEdit")->toPlainText().isEmpty());
}

TEST_F(VendorDialog, CancelKeepsTheTypedAccountAndOkWithoutRememberForgetsIt)
{
    MolportDialog* d = NewDialog();
    TypeAccount(d, "user", "code");
    // Even with remember unchecked, Cancel leaves the typed account in the globals g_molportUser
    // and g_molportCode.
    Child<QCheckBox>(d, "checkBoxremember")->setChecked(false);
    Child<QPushButton>(d, "pushButton_cancel")->click();
    EXPECT_EQ(g_molportUser, "user");
    EXPECT_EQ(g_molportCode, "code");

    MolportDialog* next = NewDialog();
    // A new dialog fills its account fields from those globals.
    EXPECT_EQ(Child<QLineEdit>(next, "molportuser")->text(), "user");
    EXPECT_EQ(Child<QLineEdit>(next, "molportpass")->text(), "code");
    Search(next, "XYZ");
    ASSERT_TRUE(Answered(next));
    // The remembered user name goes out in the lookup's username parameter.
    EXPECT_EQ(QueryValue(server.requests().last().target, "username"), "user");
    Child<QCheckBox>(next, "checkBoxremember")->setChecked(false);
    Child<QPushButton>(next, "pushButton_import")->click();  // imports XYZ: nothing RDKit reads
    // OK with remember unchecked clears both globals.
    EXPECT_TRUE(g_molportUser.isEmpty());
    EXPECT_TRUE(g_molportCode.isEmpty());
}

TEST_F(VendorDialog, SearchWhileSendingDoesNothingAndOkFollowsTheLastAnswer)
{
    // hold keeps each answer back until server.release lets it go, so the requests stay
    // outstanding.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        response.hold = true;
        return response;
    });
    MolportDialog* d = NewDialog();
    auto* go = Child<QPushButton>(d, "goButton");
    auto* ok = Child<QPushButton>(d, "pushButton_import");
    bool goEnabledWhileWaiting = true, okEnabledWhileWaiting = true;
    // Inside the wait for room: Search pressed again, then one answer let go
    // each time the client waits.
    QTimer::singleShot(0, d, [&] {
        goEnabledWhileWaiting = go->isEnabled();
        okEnabledWhileWaiting = ok->isEnabled();
        go->click();
    });
    QTimer release;
    // Every 300 ms one held answer is let go, which lets the waiting sends go on one at a time
    // until Search returns.
    QObject::connect(&release, &QTimer::timeout, [&] { server.release(1); });
    release.start(300);
    Search(d, "CCA\nCCB\nCCC\nCCD");
    release.stop();
    EXPECT_FALSE(goEnabledWhileWaiting);
    EXPECT_FALSE(okEnabledWhileWaiting);
    // Go is enabled again as soon as all four lines have been handed to the client, even though
    // answers are still held.
    EXPECT_TRUE(go->isEnabled());
    // Letting the remaining answers go completes the search, and OK is enabled again by the last
    // answer.
    server.release(4);
    ASSERT_TRUE(Answered(d));
    EXPECT_TRUE(ok->isEnabled());
    QStringList sent = SentQueries();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"CCA", "CCB", "CCC", "CCD"}));
    // The sorted list shows each line was sent once, the second click included, and no more than
    // two requests were ever outstanding at once.
    EXPECT_LE(server.maxOutstanding(), 2);
}

TEST_F(VendorDialog, ClosingWhileASendWaitsSendsNothingMoreAndDeletesOnceUnwound)
{
    // The same checks run for the Cancel button and for close(), the handler being set again for
    // each round.
    for (const char* how : {"Cancel", "close"}) {
        SCOPED_TRACE(how);
        server.setHandler([](const VendorRequest& r) {
            VendorResponse response = Echo(r);
            response.hold = true;
            return response;
        });
        const int before = server.requests().size();
        QPointer<MolportDialog> d = NewDialog();
        d->show();
        // This runs inside Search's wait for room, after two requests have gone out and the other
        // two lines are still waiting.
        QTimer::singleShot(0, d, [this, d, how, before] {
            // Both requests reach the service before the close.
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == before + 2; }, 10000));
            if (qstrcmp(how, "Cancel") == 0)
                d->findChild<QPushButton*>("pushButton_cancel")->click();
            else
                d->close();
        });
        // The client prints "deleted NetManager" when it is destroyed; it must not appear while
        // Search is still running on the dialog's own stack.
        const QString during = CapturedStdout([&] { Search(d, "CCA\nCCB\nCCC\nCCD"); });
        EXPECT_FALSE(during.contains("deleted NetManager"));
        // QPointer goes null once the dialog is deleted; here the dialog still exists but is
        // hidden.
        ASSERT_FALSE(d.isNull());
        EXPECT_FALSE(d->isVisible());
        const QString after = CapturedStdout([&] {
            // Posting DeferredDelete events runs pending deleteLater calls; the held answers are
            // let go only after that.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            server.release(4);
            // Gone with its client: nothing is left to send more.
            QTest::qWaitFor([&] { return d.isNull(); }, 10000);
        });
        EXPECT_TRUE(d.isNull());
        // The client is deleted exactly once, and only the two requests sent before the close ever
        // reached the server.
        EXPECT_EQ(after.count("deleted NetManager\n"), 1);
        EXPECT_EQ(server.requests().size() - before, 2);
    }
}
