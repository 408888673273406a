// The vendor client against a loopback HTTPS service: what goes on the wire,
// the two-request limit, time-outs, certificates, credentials, proxies and
// the account code kept out of every output.
#include <sys/resource.h>

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Preferences/PasswordStore.h"
#include "pluginsrc/molspecific/VendorFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace vendortest;

namespace {

// Returns the process's user plus system CPU time from getrusage, adding seconds and
// microseconds/1e6; a difference of two readings tells a blocking wait from a busy loop.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Lists the request's header names in the order received, decoded as Latin-1, so tests can check
// both which headers were sent and their order.
QStringList HeaderNames(const VendorRequest& r)
{
    QStringList names;
    for (const auto& h : r.headers) names << QString::fromLatin1(h.first);
    return names;
}

// A keyring backed by a QMap that the caller owns and must keep alive: a missing key reads as
// NotFound, and writes and removes report Ok and change the map directly, so a test can see what
// was stored.
class FakeKeyring : public PasswordKeyring {
public:
    explicit FakeKeyring(QMap<QString, QString>* entries) : m_entries(entries) {}
    Result Read(const QString& key, QString& value) override
    {
        if (!m_entries->contains(key)) return Result::NotFound;
        value = m_entries->value(key);
        return Result::Ok;
    }
    Result Write(const QString& key, const QString& value) override
    {
        (*m_entries)[key] = value;
        return Result::Ok;
    }
    Result Remove(const QString& key) override
    {
        m_entries->remove(key);
        return Result::Ok;
    }

private:
    QMap<QString, QString>* m_entries;
};

// Installs a factory that builds a FakeKeyring over the given map, then resets the password store;
// tests that clear the map call the reset again.
void UseKeyring(QMap<QString, QString>* entries)
{
    PasswordStoreSetKeyringFactory([entries] { return std::unique_ptr<PasswordKeyring>(new FakeKeyring(entries)); });
    PasswordStoreReset();
}

// sync flushes QSettings to its file, and the raw file bytes are returned, so checks see what was
// really stored; an empty array comes back if the file cannot be opened.
QByteArray SettingsBytes()
{
    QSettings s;
    s.sync();
    QFile f(s.fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VendorClient : public VendorService {};

}  // namespace

TEST_F(VendorClient, ALookupSendsEachValuePercentEncodedAndNoHeaderOfItsOwn)
{
    struct Case {
        QString query, user, code;
        QByteArray target;
    };
    // '#' becomes %23 and "[NH4+]" becomes %5B NH4 %2B %5D; the '&' and '=' of the third query are
    // encoded, so they cannot add a second authenticationcode parameter; the non-ASCII user name
    // is sent as percent-encoded UTF-8 bytes, %C3%BC.
    const Case cases[] = {
            {"C#N", "u", "k", "/api/molecule/load?molecule=C%23N&username=u&authenticationcode=k"},
            {"[NH4+]", "u", "k", "/api/molecule/load?molecule=%5BNH4%2B%5D&username=u&authenticationcode=k"},
            {"A&authenticationcode=x", "u", "k",
             "/api/molecule/load?molecule=A%26authenticationcode%3Dx&username=u&authenticationcode=k"},
            {"MolPort-001-794-639", QString::fromUtf8("J\xc3\xbcrgen"), "k",
             "/api/molecule/load?molecule=MolPort-001-794-639&username=J%C3%BCrgen&authenticationcode=k"},
    };
    MolportDialog* d = NewDialog();
    int sent = 0;
    for (const Case& c : cases) {
        // The credentials are set before each lookup, so every case builds its URL from its own
        // user and code.
        d->client()->setCredentials(c.user, c.code);
        ASSERT_NE(d->client()->loadMolecule(c.query), nullptr);
        ++sent;
        // The server keeps every request, so the running count sent says how many must have
        // arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == sent; }, 10000)) << c.query.toStdString();
        const VendorRequest r = server.requests().last();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, c.target) << c.query.toStdString();
        // QueryValue decodes each parameter again, and the round trip must give back exactly what
        // was sent.
        EXPECT_EQ(QueryValue(r.target, "molecule"), c.query);
        EXPECT_EQ(QueryValue(r.target, "username"), c.user);
        EXPECT_EQ(QueryValue(r.target, "authenticationcode"), c.code);
        EXPECT_FALSE(r.target.contains(' '));
        // Qt's own headers only.
        EXPECT_NE(r.header("User-Agent"), "My app name v0.1");
        for (const QString& name : HeaderNames(r))
            EXPECT_TRUE(QStringList({"Host", "Connection", "Accept-Encoding", "Accept-Language", "User-Agent"})
                                .contains(name))
                    << name.toStdString();
    }
    // The test ends only after no request is left in flight, so no late reply reaches the next
    // test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->client()->inFlight() == 0; }, 10000));
}

TEST_F(VendorClient, ASearchPostsItsHeadersInOrderAndASortedCompactBody)
{
    MolportDialog* d = NewDialog();
    d->client()->setCredentials("u", "k");
    const QString out = CapturedStdout([&] {
        // The arguments map to the body as type 4, search time 60 given in seconds and sent as
        // 60000 ms, result count 10, and similarity 0.9f, which printed as a double is
        // 0.8999999761581421.
        ASSERT_NE(d->client()->chemicalSearch("CCO", 4, 60, 10, 0.9f), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    });
    const VendorRequest r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/chemical-search/search");
    // The body is compact JSON with its keys in sorted order, and the account code is sent as
    // entered.
    const QByteArray body = R"({"Authentication Code":"k","Chemical Similarity Index":0.8999999761581421,)"
                            R"("Maximum Result Count":10,"Maximum Search Time":60000,"Search Type":4,)"
                            R"("Structure":"CCO","User Name":"u"})";
    EXPECT_EQ(r.body, body);
    const QStringList names = HeaderNames(r);
    // The custom headers come after User-Agent in the fixed order User-Agent, X-Custom-User-Agent,
    // Content-Type, Content-Length.
    const int agent = names.indexOf("User-Agent"), custom = names.indexOf("X-Custom-User-Agent"),
              type = names.indexOf("Content-Type"), length = names.indexOf("Content-Length");
    ASSERT_GE(agent, 0);
    EXPECT_LT(agent, custom);
    EXPECT_LT(custom, type);
    EXPECT_LT(type, length);
    EXPECT_EQ(r.header("User-Agent"), "My app name v0.1");
    EXPECT_EQ(r.header("X-Custom-User-Agent"), "My app name v0.1");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Content-Length equals the byte size of the exact body above.
    EXPECT_EQ(r.header("Content-Length").toInt(), body.size());
    // The console trace prints the arguments with the similarity to two decimals and the search
    // time in ms, and masks the code as "***" in the printed body.
    EXPECT_THAT(out.toStdString(), HasSubstr("CCO 4 60 10 0.90\n"));
    EXPECT_THAT(out.toStdString(), HasSubstr(" maxtime 60000\n"));
    EXPECT_THAT(out.toStdString(), HasSubstr(R"( string  {"Authentication Code":"***",)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->client()->inFlight() == 0; }, 10000));
}

TEST_F(VendorClient, AThirdSendWaitsWithoutSpinningAndEveryReplyIsAnsweredOnce)
{
    // Every answer is held, and the CCN lookup is answered with status 500 so that error answers
    // are counted too.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        response.hold = true;
        if (QueryValue(r.target, "molecule") == "CCN") response.status = 500;
        return response;
    });
    MolportDialog* d = NewDialog();
    int answers = 0;
    // Every replyReceived is counted, so a reply answered twice would show up in the count.
    QObject::connect(d->client(), &NetManager::replyReceived, [&answers](QString&, QJsonDocument*) { ++answers; });
    ASSERT_NE(d->client()->loadMolecule("CCO"), nullptr);
    ASSERT_NE(d->client()->loadMolecule("CCN"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 10000));

    // The third send returns only once an answer has freed a place.
    bool released = false;
    // After 2 s one held answer is let go, which is the only thing that frees a place.
    QTimer::singleShot(2000, [&] {
        released = true;
        server.release(1);
    });
    QElapsedTimer clock;
    clock.start();
    const double cpu = CpuSeconds();
    // The third send blocks until a place is free: released proves it did not return before the 2
    // s mark, and less than 0.3 s of CPU over that wait shows it did not spin.
    ASSERT_NE(d->client()->loadMolecule("CCC"), nullptr);
    const qint64 waited = clock.elapsed();
    const double used = CpuSeconds() - cpu;
    EXPECT_TRUE(released);
    EXPECT_LT(used, 0.3) << "over " << waited << " ms";
    // By the time the send returns, exactly the one released answer has been delivered.
    EXPECT_EQ(answers, 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 3; }, 10000));
    // The other first request and CCC are now the two outstanding requests.
    EXPECT_EQ(server.outstanding(), 2);
    server.release(2);
    // All three answers arrive, the 500 one included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 3; }, 10000));
    EXPECT_LE(server.maxOutstanding(), 2);
    EXPECT_EQ(server.requests().size(), 3);
    // Nothing more can come: no request is left in flight, and what was
    // queued has been delivered.
    EXPECT_EQ(d->client()->inFlight(), 0);
    // An extra event pass delivers nothing more, so no reply is answered twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 3);
}

TEST_F(VendorClient, ASlowSearchTimesOutOneSecondAfterItsSearchTime)
{
    // The time-out option is set to 1 second and the answer is held, so the search can only end by
    // timing out.
    g_pgOptions.molportTimeout = 1;
    // No answer: only the time-out ends the search, not before its time.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        response.hold = true;
        return response;
    });
    MolportDialog* d = NewDialog();
    QElapsedTimer clock;
    clock.start();
    Search(d, "CCO", true);
    ASSERT_TRUE(Answered(d));
    // The search must not end before 1800 ms, and it then shows the time-out error in its row with
    // no results.
    EXPECT_GE(clock.elapsed(), 1800);
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Error");
    EXPECT_EQ(Cell(d->statusTable(), 0, 2), "Request time out4");
    EXPECT_TRUE(d->results().isEmpty());
}

TEST_F(VendorClient, ALookupTimesOutAfterItsTimeAndAReplyInTimeIsNeverAbortedLater)
{
    // lookupTimeoutMs is a static setting here lowered to 3000 ms so the test stays short.
    NetManager::lookupTimeoutMs = 3000;
    // The slow one is never answered: only its time-out ends it.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        // Only the SLOW lookup is held; FAST is answered at once.
        response.hold = QueryValue(r.target, "molecule") == "SLOW";
        return response;
    });
    MolportDialog* d = NewDialog();
    QElapsedTimer clock;
    clock.start();
    Search(d, "SLOW\nFAST");
    ASSERT_TRUE(Answered(d));
    // A coarse timer may fire up to 5 % before its time.
    EXPECT_GE(clock.elapsed(), 2850);
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Error");
    EXPECT_EQ(Cell(d->statusTable(), 0, 2), "Request time out4");
    EXPECT_EQ(Cell(d->statusTable(), 1, 0), "Ok");
    // The answered one's time-out went with its reply: nothing is left to
    // abort it later.
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->client()->findChildren<ReplyTimeout*>().isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(d->statusTable(), 1, 0), "Ok");
    EXPECT_EQ(Cell(d->statusTable(), 1, 2), "<none>");
    // Only FAST gives a result.
    EXPECT_EQ(d->results().keys(), QStringList{"FAST"});
}

TEST_F(VendorClient, BadAnswersCostTheirOwnRowAlone)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString row, message;  // message "...x": ends with x
        int results;
        int traces;
    };
    // The cases cover a body that is not JSON, a refusal with a Status of 0 and its message, a
    // missing Data, and a Molecules that is not an array. The "bad elements" array has five
    // entries, of which only the first is usable; the other four each print one "has no identifier
    // or SMILES" line, and the valid one still gives one result. A message starting with "..." is
    // checked only by its ending.
    const Case cases[] = {
            {"not JSON", 200, "<html>oops</html>", "Error", "", 0, 0},
            {"refused", 200, R"({"Result":{"Status":0,"Message":"bad"}})", "Error", "bad", 0, 0},
            {"no Data", 200, R"({"Result":{"Status":1}})", "Ok", "<none>", 0, 0},
            {"Molecules no array", 200, R"({"Result":{"Status":1},"Data":{"Molecules":{"a":1}}})", "Ok", "<none>", 0, 0},
            {"bad elements", 200,
             R"({"Result":{"Status":1},"Data":{"Molecules":[{"MolPort Id":"MP-1","SMILES":"CCO"},)"
             R"({"MolPort Id":5,"SMILES":"CC"},{"MolPort Id":"MP-3","SMILES":""},{"SMILES":"CN"},7]}})",
             "Ok", "<none>", 1, 4},
            {"HTTP 500", 500, R"({"Result":{"Status":1}})", "Error", "...401", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler captures c by reference, which is valid because each dialog's search
        // finishes within its own loop pass.
        server.setHandler([&c](const VendorRequest&) {
            VendorResponse response;
            response.status = c.status;
            response.body = c.body;
            return response;
        });
        MolportDialog* d = NewDialog();
        const QString err = CapturedStderr([&] {
            Search(d, "CCO", true);
            ASSERT_TRUE(Answered(d));
        });
        EXPECT_EQ(Cell(d->statusTable(), 0, 0), c.row);
        if (c.message.startsWith("..."))
            EXPECT_TRUE(Cell(d->statusTable(), 0, 2).endsWith(c.message.mid(3))) << Cell(d->statusTable(), 0, 2).toStdString();
        else
            EXPECT_EQ(Cell(d->statusTable(), 0, 2), c.message);
        EXPECT_EQ(d->results().size(), c.results);
        EXPECT_EQ(err.count("has no identifier or SMILES"), c.traces);
        // OK stays enabled after every bad answer, so one bad row does not block importing the
        // others.
        EXPECT_TRUE(Child<QPushButton>(d, "pushButton_import")->isEnabled());
    }

    // A closed loopback port.
    QTcpServer closed;
    // Listening on port 0 takes a free port, and closing it right away leaves a loopback port
    // where connections are refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    // The base URL comes from the settings key, so pointing it at the closed port redirects new
    // dialogs, and the line after the checks points it back to the server.
    QSettings().setValue(kMolportBaseUrlKey, QString("https://127.0.0.1:%1").arg(port));
    MolportDialog* refused = NewDialog();
    Search(refused, "CCO", true);
    ASSERT_TRUE(Answered(refused));
    EXPECT_EQ(Cell(refused->statusTable(), 0, 0), "Error");
    EXPECT_EQ(Cell(refused->statusTable(), 0, 2), "Connection refused1");
    QSettings().setValue(kMolportBaseUrlKey, server.baseUrl());

    // A reply above the size cap.
    NetManager::replySizeCap = 4096;
    server.setHandler([](const VendorRequest&) {
        VendorResponse response;
        response.body = R"({"Result":{"Status":1},"Pad":")" + QByteArray(20000, 'x') + R"("})";
        return response;
    });
    MolportDialog* large = NewDialog();
    Search(large, "CCO", true);
    ASSERT_TRUE(Answered(large));
    EXPECT_EQ(Cell(large->statusTable(), 0, 0), "Error");
    EXPECT_EQ(Cell(large->statusTable(), 0, 2), "Reply too large5");
}

TEST_F(VendorClient, AnAnswerForAClearedQueryLandsInRowZeroAndIsStillKept)
{
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        response.hold = true;
        return response;
    });
    // Both requests are sent and held, Newsearch clears the tables while they are outstanding, and
    // only then are the answers let go.
    MolportDialog* d = NewDialog();
    Search(d, "CCO\nCCN", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 10000));
    Child<QPushButton>(d, "Newsearch")->click();
    server.release(2);
    ASSERT_TRUE(Answered(d));
    // With the rows gone, the late answers land in row 0, and both results are still kept under
    // their identifiers; the QMap sorts MP-CCN before MP-CCO.
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Ok");
    EXPECT_EQ(d->results().keys(), (QStringList{"MP-CCN", "MP-CCO"}));
}

TEST_F(VendorClient, ACertificateErrorIsAskedOncePerCertificateHostAndPortAndClient)
{
    const TestCertificates& certs = VendorTestCertificates();
    // The server presents the other certificate and closes each connection, so every request makes
    // a new TLS handshake and tests whether an earlier decision is remembered.
    server.setCertificate(certs.otherPem, certs.otherKeyPem);
    server.setCloseEachConnection(true);
    ModalScript::ClearShown();
    MolportDialog* d = NewDialog();
    // Counts only the Question prompts in the log, that is the certificate questions.
    auto questions = [] {
        int n = 0;
        for (const ModalScript::Shown& s : ModalScript::ShownLog()) n += s.kind == ModalScript::Kind::Question;
        return n;
    };
    auto lookup = [&](const QString& query) {
        Search(d, query);
        return Answered(d);
    };

    // Answering No makes the first lookup fail, with a message ending in "6".
    ModalScript::QueueButton(QMessageBox::No);
    ASSERT_TRUE(lookup("FIRST"));
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Error");
    EXPECT_TRUE(Cell(d->statusTable(), 0, 2).endsWith("6")) << Cell(d->statusTable(), 0, 2).toStdString();
    const ModalScript::Shown asked = ModalScript::ShownLog().last();
    const QString url = server.baseUrl() + "/api/molecule/load";
    // The question names the request URL between a "SSL Errors:" heading and the closing ignore
    // question, and it carries the application name as its title.
    EXPECT_TRUE(asked.text.startsWith("SSL Errors:\n\n" + url + "\n\n")) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.endsWith("\n\nDo you want to ignore these errors for this host?"));
    EXPECT_EQ(asked.title, QCoreApplication::applicationName());

    // Answering Yes lets the second lookup succeed.
    ModalScript::QueueButton(QMessageBox::Yes);
    Child<QPushButton>(d, "Newsearch")->click();
    ASSERT_TRUE(lookup("SECOND"));
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Ok");

    // A new connection with the same certificate: not asked.
    const int connections = server.connections();
    Child<QPushButton>(d, "Newsearch")->click();
    ASSERT_TRUE(lookup("THIRD"));
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Ok");
    EXPECT_GT(server.connections(), connections);

    // Another certificate on the same host and port: asked again.
    server.setCertificate(certs.otherPem2, certs.otherKeyPem2);
    ModalScript::QueueButton(QMessageBox::No);
    Child<QPushButton>(d, "Newsearch")->click();
    ASSERT_TRUE(lookup("FOURTH"));
    EXPECT_EQ(questions(), 3);
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Error");

    // A new dialog asks again for the first certificate.
    server.setCertificate(certs.otherPem, certs.otherKeyPem);
    MolportDialog* second = NewDialog();
    ModalScript::QueueButton(QMessageBox::Yes);
    Search(second, "FIFTH");
    ASSERT_TRUE(Answered(second));
    EXPECT_EQ(questions(), 4);
    EXPECT_EQ(Cell(second->statusTable(), 0, 0), "Ok");
    // Pending() being 0 shows that every queued answer was used, so no question was skipped.
    EXPECT_EQ(ModalScript::Pending(), 0);
}

TEST_F(VendorClient, TheAccountCodeReachesNoOutput)
{
    const QString code = "S3cr3t-Code-42";
    const TestCertificates& certs = VendorTestCertificates();
    server.setCertificate(certs.otherPem, certs.otherKeyPem);
    // FAIL gets status 500, and a GET for AUTH without an Authorization header gets a Basic
    // challenge, so the error paths and the password prompt each run with the code set.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        if (QueryValue(r.target, "molecule") == "FAIL") response.status = 500;
        if (r.method == "GET" && r.header("Authorization").isEmpty() && QueryValue(r.target, "molecule") == "AUTH") {
            response.status = 401;
            response.headers = {{"WWW-Authenticate", "Basic realm=\"vendor\""}};
        }
        return response;
    });
    ModalScript::ClearShown();
    // The queued Yes answers the certificate question and the Cancel answers the password prompt.
    ModalScript::QueueButton(QMessageBox::Yes);
    ModalScript::QueueCancel();  // the password prompt
    MolportDialog* d = NewDialog();
    QString err;
    const QString out = CapturedStdout([&] {
        err = CapturedStderr([&] {
            TypeAccount(d, "u", code);
            Search(d, "CCO\nFAIL\nAUTH");
            ASSERT_TRUE(Answered(d));
            Child<QPushButton>(d, "Newsearch")->click();
            Search(d, "CCO", true);
            ASSERT_TRUE(Answered(d));
        });
    });
    // The percent-encoded form of the code is also checked against the settings file.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(code));
    // The "Code-42" fragment is checked as well as the whole code, so a partial leak in stdout or
    // stderr is caught too.
    for (const QString& text : {out, err}) {
        EXPECT_THAT(text.toStdString(), Not(HasSubstr(code.toStdString())));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("Code-42")));
    }
    EXPECT_THAT(out.toStdString(), HasSubstr(R"("Authentication Code":"***")"));
    ASSERT_GE(ModalScript::ShownLog().size(), 2);
    // No prompt shown contains the code, or even the query string that would carry it.
    for (const ModalScript::Shown& s : ModalScript::ShownLog()) {
        EXPECT_FALSE(s.text.contains("Code-42")) << s.text.toStdString();
        EXPECT_FALSE(s.text.contains("authenticationcode")) << s.text.toStdString();  // no query shown
    }
    for (QTableWidget* t : {d->statusTable(), d->queryTable()})
        for (int row = 0; row < t->rowCount(); ++row)
            for (int col = 0; col < t->columnCount(); ++col) EXPECT_FALSE(Cell(t, row, col).contains("Code-42"));
    // The settings file holds neither the plain nor the encoded code.
    EXPECT_FALSE(SettingsBytes().contains("Code-42"));
    EXPECT_FALSE(SettingsBytes().contains(encoded.toLatin1()));
    // The account stays in the globals in memory.
    EXPECT_EQ(g_molportUser, "u");
    EXPECT_EQ(g_molportCode, code);
}

TEST_F(VendorClient, ErrorTextsShowTheUrlWithoutItsQueryAndNoCode)
{
    // Every lookup is answered with status 500, so the row shows an error message.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        response.status = 500;
        return response;
    });
    MolportDialog* d = NewDialog();
    TypeAccount(d, "u", "S3cr3t-Code-42");
    Search(d, "CCO");
    ASSERT_TRUE(Answered(d));
    // The message keeps the request URL's path but not its query, which would hold the code.
    const QString message = Cell(d->statusTable(), 0, 2);
    EXPECT_TRUE(message.endsWith("401")) << message.toStdString();
    EXPECT_TRUE(message.contains(server.baseUrl() + "/api/molecule/load")) << message.toStdString();
    EXPECT_FALSE(message.contains("Code-42"));
    EXPECT_FALSE(message.contains("authenticationcode"));
}

TEST_F(VendorClient, AServerAsking401GetsThePromptsAnswerAndCancelLeavesItsError)
{
    // Only the Basic Authorization for "name:pass" is accepted; any other request gets a 401
    // challenge with an empty JSON body.
    server.setHandler([](const VendorRequest& r) {
        VendorResponse response = Echo(r);
        if (r.header("Authorization") != "Basic " + QByteArray("name:pass").toBase64()) {
            response.status = 401;
            response.body = "{}";
            response.headers = {{"WWW-Authenticate", "Basic realm=\"vendor\""}};
        }
        return response;
    });
    QString intro, title;
    ModalScript::Answer a;
    // fill runs on the authentication dialog before it is accepted: it records the title and intro
    // and types the user name and password.
    a.fill = [&](QDialog* dialog) {
        title = dialog->windowTitle();
        intro = dialog->findChild<QLabel*>("introLabel")->text();
        dialog->findChild<QLineEdit*>("userNameLineEdit")->setText("name");
        dialog->findChild<QLineEdit*>("passwordLineEdit")->setText("pass");
    };
    ModalScript::Queue(a);
    MolportDialog* d = NewDialog();
    Search(d, "CCO");
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Ok");
    EXPECT_EQ(title, "Authentication Required");
    const QString url = (server.baseUrl() + "/api/molecule/load").toHtmlEscaped();
    // The intro names the HTML-escaped request URL twice, once as the realm text and once as the
    // place.
    EXPECT_EQ(intro, "<qt>Enter username and password for \"" + url + "\" at " + url + "</qt>");

    MolportDialog* cancelled = NewDialog();
    ModalScript::QueueCancel();
    // Cancelling the prompt leaves the 401 as the row's error, with a message ending in "204".
    Search(cancelled, "CCO");
    ASSERT_TRUE(Answered(cancelled));
    EXPECT_EQ(Cell(cancelled->statusTable(), 0, 0), "Error");
    EXPECT_TRUE(Cell(cancelled->statusTable(), 0, 2).endsWith("204")) << Cell(cancelled->statusTable(), 0, 2).toStdString();
}

TEST_F(VendorClient, TheProxyComesFromTheSettingsGroupAndItsPasswordFromTheKeyring)
{
    // The keyring holds only proxyPassword, so the proxy password is expected to come from there.
    QMap<QString, QString> keyring{{"proxyPassword", "kp"}};
    UseKeyring(&keyring);
    QSettings settings;
    {
        MolportDialog* d = NewDialog();
        // With no proxy settings, or with proxy/enabled set to false even when a host is given,
        // the client keeps QNetworkProxy::DefaultProxy.
        EXPECT_EQ(d->client()->proxy().type(), QNetworkProxy::DefaultProxy);
    }
    settings.setValue("proxy/enabled", false);
    settings.setValue("proxy/hostName", "socks.test");
    {
        MolportDialog* d = NewDialog();
        EXPECT_EQ(d->client()->proxy().type(), QNetworkProxy::DefaultProxy);
    }
    settings.setValue("proxy/enabled", true);
    // Type 0 gives a SOCKS5 proxy, and with no proxy/port set the port is 1080.
    settings.setValue("proxy/type", 0);
    settings.setValue("proxy/userName", "pu");
    {
        MolportDialog* d = NewDialog();
        const QNetworkProxy p = d->client()->proxy();
        EXPECT_EQ(p.type(), QNetworkProxy::Socks5Proxy);
        EXPECT_EQ(p.hostName(), "socks.test");
        EXPECT_EQ(p.port(), 1080);
        EXPECT_EQ(p.user(), "pu");
        EXPECT_EQ(p.password(), "kp");
    }
    // A password someone put into the settings is read, never shown.
    settings.setValue("proxy/password", "clear-text-pw");
    settings.setValue("proxy/type", 1);
    settings.setValue("proxy/port", 3128);
    // With the keyring emptied, the password set in the settings is used; stderr mentions "proxy
    // password" exactly once and never prints its value.
    keyring.clear();
    PasswordStoreReset();
    const QString err = CapturedStderr([&] {
        MolportDialog* d = NewDialog();
        EXPECT_EQ(d->client()->proxy().type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(d->client()->proxy().port(), 3128);
        EXPECT_EQ(d->client()->proxy().password(), "clear-text-pw");
    });
    EXPECT_EQ(err.count("proxy password"), 1);
    EXPECT_FALSE(err.contains("clear-text-pw"));
    // Removing the proxy group keeps these settings from reaching later tests.
    settings.remove("proxy");
}

TEST_F(VendorClient, AnHttpProxyTunnelsToAHostOnlyItResolves)
{
    // The CONNECT proxy requires user pu and password pp, and the keyring supplies pp.
    VendorConnectProxy proxy("pu", "pp");
    QMap<QString, QString> keyring{{"proxyPassword", "pp"}};
    UseKeyring(&keyring);
    QSettings settings;
    settings.setValue("proxy/enabled", true);
    settings.setValue("proxy/type", 1);
    settings.setValue("proxy/hostName", "127.0.0.1");
    settings.setValue("proxy/port", proxy.port());
    settings.setValue("proxy/userName", "pu");
    // "vendor.test" is a host name that only the proxy resolves to the loopback server, so a
    // lookup that works proves it went through the tunnel.
    settings.setValue(kMolportBaseUrlKey, server.baseUrl("vendor.test"));
    ModalScript::ClearShown();
    MolportDialog* d = NewDialog();
    Search(d, "CCO");
    ASSERT_TRUE(Answered(d));
    EXPECT_EQ(Cell(d->statusTable(), 0, 0), "Ok") << Cell(d->statusTable(), 0, 2).toStdString();
    ASSERT_FALSE(proxy.requestLines().isEmpty());
    // The CONNECT line carries the host name and the server port, so the name is resolved by the
    // proxy and not by the client; no prompt was shown.
    EXPECT_EQ(proxy.requestLines().last(), "CONNECT vendor.test:" + QByteArray::number(server.port()) + " HTTP/1.1");
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());

    // No password known: the proxy prompt's.
    keyring.clear();
    PasswordStoreReset();
    QString intro;
    ModalScript::Answer a;
    a.fill = [&](QDialog* dialog) {
        intro = dialog->findChild<QLabel*>("introLabel")->text();
        dialog->findChild<QLineEdit*>("passwordLineEdit")->setText("pp");
    };
    ModalScript::Queue(a);
    MolportDialog* prompted = NewDialog();
    Search(prompted, "CCN");
    ASSERT_TRUE(Answered(prompted));
    EXPECT_EQ(Cell(prompted->statusTable(), 0, 0), "Ok") << Cell(prompted->statusTable(), 0, 2).toStdString();
    EXPECT_EQ(intro, "<qt>Connect to proxy \"127.0.0.1\" using:</qt>");
    // The password typed at the prompt is written neither to the settings file nor to the keyring.
    EXPECT_FALSE(SettingsBytes().contains("pp\n"));
    EXPECT_FALSE(settings.contains("proxy/password"));
    EXPECT_TRUE(keyring.isEmpty());
}
