/*
 * Implements the vendor service client: a network access manager that keeps at most two requests
 * in flight, waits for room by processing events, and tags each reply with its query. Each tracked
 * reply gets a ReplyTimeout and a size cap, and its errors go to the owner's slotError;
 * requestFinished parses the body into a JSON document that replyReceived hands to the owner's
 * netQueryAnswered. It also asks for server and proxy credentials, remembers the SSL errors the
 * user accepted per host and certificate, and builds its proxy from the program settings. The base
 * URL comes from the settings unless it fails the https checks, in which case the default is used.
 */
#include "molspecific/NetManager.h"

#include <cstdio>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimerEvent>

#include "Preferences/PasswordStore.h"
#include "Preferences/SettingsFile.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/ModalScript.h"

// Settings key for another service base URL; each client reads it once, in its constructor.
const char kMolportBaseUrlKey[] = "molport/baseUrl";
const char kMolportDefaultBaseUrl[] = "https://api.molport.com";

// Timeout of a molecule lookup; a chemical search uses its own time limit plus one second.
int NetManager::lookupTimeoutMs = 60000;
// 64 << 20 = 67108864 bytes, the largest answer that is read.
qint64 NetManager::replySizeCap = qint64(64) << 20;

namespace {

// Sent as both User-Agent and X-Custom-User-Agent, on search requests only.
const char kUserAgent[] = "My app name v0.1";
// Reply property names of the two abort reasons, read through tooLarge() and timedOut().
const char kTooLarge[] = "tooLarge";
const char kTimedOut[] = "timedOut";

// Given at the proxy prompt; kept for the run, never written.
QString s_proxyPasswordForRun;

// Flushed at once so the trace lines keep their order even when stdout is buffered.
void Print(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

// Null when the owner is not a widget; the prompts then have no parent window.
QWidget* OwnerWidget(QObject* owner) { return qobject_cast<QWidget*>(owner); }

// The two credential prompts, as their forms lay them out.
struct CredentialForm {
    QDialog* dialog;
    QLabel* intro;
    QLineEdit* user;
    QLineEdit* password;
};

// Builds the layout shared by the server and proxy prompts; only object names, sizes, texts and
// the placement of icon and intro differ, and the callers replace the intro text.
CredentialForm MakeCredentialForm(QDialog* dialog, bool proxy)
{
    const char* context = proxy ? "ProxyDialog" : "PasswordDialog";
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    dialog->setObjectName(QLatin1String(context));
    dialog->setWindowFlag(Qt::Sheet);
    dialog->resize(proxy ? QSize(369, 144) : QSize(399, 148));
    dialog->setWindowTitle(proxy ? tr("Proxy Authentication") : tr("Authentication Required"));
    auto* grid = new QGridLayout(dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* icon = new QLabel(proxy ? tr("ICON") : tr("DUMMY ICON"), dialog);
    icon->setObjectName(QStringLiteral("iconLabel"));
    auto* intro = new QLabel(proxy ? tr("Connect to proxy") : tr("INTRO TEXT DUMMY"), dialog);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    if (proxy) {
        grid->addWidget(icon, 0, 0);
        grid->addWidget(intro, 0, 1);
    } else {
        auto* row = new QHBoxLayout;
        row->setObjectName(QStringLiteral("hboxLayout"));
        row->addWidget(icon);
        row->addWidget(intro);
        grid->addLayout(row, 0, 0, 1, 2);
    }
    auto* userLabel = new QLabel(tr("Username:"), dialog);
    userLabel->setObjectName(proxy ? QStringLiteral("usernameLabel") : QStringLiteral("label"));
    auto* user = new QLineEdit(dialog);
    user->setObjectName(QStringLiteral("userNameLineEdit"));
    auto* passwordLabel = new QLabel(tr("Password:"), dialog);
    passwordLabel->setObjectName(proxy ? QStringLiteral("passwordLabel") : QStringLiteral("lblPassword"));
    auto* password = new QLineEdit(dialog);
    password->setObjectName(QStringLiteral("passwordLineEdit"));
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(user, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(password, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttons, 3, 0, 1, 2);
    // OK and Cancel end the prompt with Accepted or Rejected.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The icon label ends up empty: its text above only serves as a translation key.
    icon->setText(QString());
    return {dialog, intro, user, password};
}

// The base URL's own path (if any) followed by the request's.
QString ServicePath(const QUrl& base, const char* path)
{
    // Trailing slashes of the base path are dropped so the join has a single slash: base path
    // "/v2/" and "/api/molecule/load" give "/v2/api/molecule/load"; an empty base path gives the
    // request path alone.
    QString p = base.path();
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p + QLatin1String(path);
}

QString CertificateKey(const QUrl& url, const QSslCertificate& certificate)
{
    // Host and port, 443 when the URL names none, plus the certificate's SHA-256 digest in hex; a
    // different certificate for the same host therefore asks again.
    return url.host(QUrl::FullyDecoded) + QLatin1Char(':') + QString::number(url.port(443)) + QLatin1Char(' ') +
           QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

}  // namespace

QUrl MolportBaseUrl()
{
    SettingsStoreGuard();
    // An empty or missing setting gives the default without a trace.
    const QString text = ProgramSettings().value(QLatin1String(kMolportBaseUrlKey)).toString().trimmed();
    if (text.isEmpty()) return QUrl(QLatin1String(kMolportDefaultBaseUrl));
    // StrictMode makes malformed text invalid; then https, a host, no user info and no query are
    // required, since loadMolecule replaces the query and both requests only extend the path.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty() &&
        !url.hasQuery())
        return url;
    DEBUG_TRACE("the vendor service URL is no https URL with a host: %s is used\n", kMolportDefaultBaseUrl);
    return QUrl(QLatin1String(kMolportDefaultBaseUrl));
}

// The next loadSettings then falls back to the password store and the settings.
void NetManagerForgetProxyPassword() { s_proxyPasswordForRun.clear(); }

NetManager::NetManager(QObject* owner) : QNetworkAccessManager(owner)
{
    connect(this, &QNetworkAccessManager::authenticationRequired, this, &NetManager::authenticationRequired);
    connect(this, &QNetworkAccessManager::proxyAuthenticationRequired, this, &NetManager::proxyAuthenticationRequired);
    connect(this, &QNetworkAccessManager::finished, this, &NetManager::requestFinished);
    connect(this, &QNetworkAccessManager::sslErrors, this, &NetManager::sslErrors);
    // Only with an owner; this connection looks the slot up by its signature at run time, so an
    // owner without netQueryAnswered only gets a warning.
    if (owner)
        connect(this, SIGNAL(replyReceived(QString&, QJsonDocument*)), owner,
                SLOT(netQueryAnswered(QString&, QJsonDocument*)));
    m_inFlight = 0;
    // The base URL and proxy are read once here; later changes of the settings take effect in the
    // next client.
    m_base = MolportBaseUrl();
    loadSettings();
}

NetManager::~NetManager()
{
    // The base class deletes the replies: none of them may reach the owner,
    // which is going too.
    for (QNetworkReply* reply : findChildren<QNetworkReply*>()) reply->disconnect();
    // Also cuts this manager's own connections, including replyReceived to the owner.
    disconnect();
    Print("deleted NetManager\n");
}

void NetManager::setCredentials(const QString& user, const QString& code)
{
    m_user = user;
    m_code = code;
}

// Final for this client: after it, each waitForRoom returns false and no further request is made.
void NetManager::stopSending() { m_stopped = true; }

// Holds the caller while two requests are in flight, processing events so that finishing replies
// lower m_inFlight; false when stopped, or when this manager was deleted during the wait, after
// which the caller must not touch it.
bool NetManager::waitForRoom()
{
    QPointer<NetManager> self(this);
    // Wakes on every event: a finished reply, a button, a close.
    while (self && !m_stopped && m_inFlight >= 2) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return self && !m_stopped;
}

QNetworkReply* NetManager::loadMolecule(const QString& query)
{
    // A refused wait gives nullptr and creates no reply; otherwise the request counts as in flight
    // until requestFinished counts it off.
    if (!waitForRoom()) return nullptr;
    ++m_inFlight;
    QUrl url = m_base;
    url.setPath(ServicePath(url, "/api/molecule/load"));
    // Each value percent-encoded whole: "&", "=", "+" and "#" stay inside it.
    const QByteArray text = "molecule=" + QUrl::toPercentEncoding(query) + "&username=" +
                            QUrl::toPercentEncoding(m_user) + "&authenticationcode=" + QUrl::toPercentEncoding(m_code);
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    // Logs whether TLS is supported and the TLS library versions, at every lookup.
    qInfo("ssl %d %s %s", QSslSocket::supportsSsl() ? 1 : 0, qPrintable(QSslSocket::sslLibraryBuildVersionString()),
          qPrintable(QSslSocket::sslLibraryVersionString()));
    // GET with the lookup timeout; the reply is tagged and watched by track.
    return track(get(QNetworkRequest(url)), query, lookupTimeoutMs);
}

QNetworkReply* NetManager::chemicalSearch(const QString& structure, int searchType, int maxSeconds, int maxCount,
                                          float similarity)
{
    // Same room check and count as loadMolecule, but a JSON POST; a time limit of 30 s sends 30000
    // in the body and gives the reply a 31000 ms timeout.
    if (!waitForRoom()) return nullptr;
    ++m_inFlight;
    QUrl url = m_base;
    url.setPath(ServicePath(url, "/api/chemical-search/search"));
    const int milliseconds = maxSeconds * 1000;
    QJsonObject body{{QStringLiteral("User Name"), m_user},
                     {QStringLiteral("Authentication Code"), m_code},
                     {QStringLiteral("Structure"), structure},
                     {QStringLiteral("Search Type"), searchType},
                     {QStringLiteral("Maximum Search Time"), milliseconds},
                     {QStringLiteral("Maximum Result Count"), maxCount},
                     {QStringLiteral("Chemical Similarity Index"), double(similarity)}};
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Only the printed copy is masked; data, already serialised, keeps the real password.
    body[QStringLiteral("Authentication Code")] = QStringLiteral("***");
    const QByteArray shown = QJsonDocument(body).toJson(QJsonDocument::Compact);

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("X-Custom-User-Agent", kUserAgent);
    request.setRawHeader("Content-Type", "application/json");
    // The byte count of the compact JSON actually posted.
    request.setRawHeader("Content-Length", QByteArray::number(data.size()));
    Print(QString::asprintf("%s %d %d %d %.2f\n", structure.toUtf8().constData(), searchType, maxSeconds, maxCount,
                            double(similarity))
                  .toUtf8());
    Print(" string  " + shown + "\n");
    Print(QByteArray(" maxtime ") + QByteArray::number(milliseconds) + "\n");
    return track(post(request, data), structure, milliseconds + 1000);
}

// Tags the reply with its query, arms a timeout that aborts it (method 0), routes its errors to
// the owner's slotError and installs the size cap; m_queries maps the reply back to its query in
// requestFinished.
QNetworkReply* NetManager::track(QNetworkReply* reply, const QString& query, int timeoutMs)
{
    reply->setProperty("query", query);
    new ReplyTimeout(reply, timeoutMs, 0);
    if (QObject* owner = parent())
        connect(reply, SIGNAL(errorOccurred(QNetworkReply::NetworkError)), owner,
                SLOT(slotError(QNetworkReply::NetworkError)));
    // An answer above the cap is never read whole.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // Either the bytes received so far or the announced total above the cap aborts the reply;
        // an unknown total arrives as -1 and passes.
        if (received <= replySizeCap && total <= replySizeCap) return;
        // Reported once per reply, however many progress signals follow.
        if (reply->property(kTooLarge).toBool()) return;
        reply->setProperty(kTooLarge, true);
        DEBUG_TRACE("vendor reply above %lld bytes: aborted\n", static_cast<long long>(replySizeCap));
        // Reported here: a reply already complete reports no cancel of its own.
        emit reply->errorOccurred(QNetworkReply::OperationCanceledError);
        reply->abort();
    });
    m_queries.insert(reply, query);
    return reply;
}

QNetworkReply* NetManager::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    // Every request of this manager, GET and POST alike, allows HTTP pipelining; the caller's
    // request is const, hence the copy.
    QNetworkRequest copy(request);
    copy.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    return QNetworkAccessManager::createRequest(op, copy, outgoingData);
}

void NetManager::requestFinished(QNetworkReply* reply)
{
    // Runs once for each reply, aborted ones included, so the in-flight count falls and
    // waitForRoom can go on.
    if (m_inFlight > 0) --m_inFlight;
    Print(QByteArray("requestFinished ") + QByteArray::number(m_inFlight) + "\n");
    // Always emitted, empty when the reply failed or was too large, so the owner counts each
    // request off once; the owner takes ownership of it.
    auto* document = new QJsonDocument;
    QString query = m_queries.value(reply);
    // A reply flagged too large is not read, whatever error it reports.
    if (reply->error() != QNetworkReply::NoError || reply->property(kTooLarge).toBool()) {
        Print(QByteArray("error ") + query.toUtf8() + " " + QByteArray::number(int(reply->error())) + "\n");
    } else {
        // Reads at most one byte past the cap: getting more than the cap back means the body
        // exceeds it, so a body of cap + 10 bytes yields cap + 1 bytes and is rejected.
        const QByteArray bytes = reply->read(replySizeCap + 1);
        if (bytes.size() > replySizeCap) {
            reply->setProperty(kTooLarge, true);
            Print(QByteArray("error ") + query.toUtf8() + " too large\n");
        } else {
            QJsonParseError error;
            *document = QJsonDocument::fromJson(bytes, &error);
            // Invalid JSON leaves a null document and the parse error in the trace; the owner then
            // sees status 0.
            if (document->isNull()) Print("isnull\n");
            Print(QByteArray("requestFinished ") + query.toUtf8() + " " + QByteArray::number(bytes.size()) + " " +
                  error.errorString().toUtf8() + "\n");
        }
    }
    m_queries.remove(reply);
    // deleteLater, since the reply is still in use while its finished signal is being delivered.
    reply->deleteLater();
    emit replyReceived(query, document);
}

QString NetManager::shownUrl(const QUrl& url)
{
    // Drops query, user info and fragment, so neither the account nor the password of a lookup URL
    // appears in messages.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

bool NetManager::timedOut(const QNetworkReply* reply) { return reply && reply->property(kTimedOut).toBool(); }

bool NetManager::tooLarge(const QNetworkReply* reply) { return reply && reply->property(kTooLarge).toBool(); }

QString NetManager::withoutCode(QString text) const
{
    // An empty password leaves the text unchanged.
    if (m_code.isEmpty()) return text;
    // Masks both the typed and the percent-encoded form, since the lookup URL carries the encoded
    // one.
    for (const QString& form : {m_code, QString::fromLatin1(QUrl::toPercentEncoding(m_code))})
        text.replace(form, QStringLiteral("***"));
    return text;
}

QString NetManager::errorTextOf(QNetworkReply* reply) const
{
    if (!reply) return QString();
    QString text = reply->errorString();
    const QUrl url = reply->url();
    const QString shown = shownUrl(url);
    // The URL is replaced in each of three spellings the error text may use, then the password is
    // masked.
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        text.replace(form, shown);
    return withoutCode(text);
}

void NetManager::authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    QDialog dialog(OwnerWidget(parent()));
    const CredentialForm form = MakeCredentialForm(&dialog, false);
    const QString where = shownUrl(reply->url()).toHtmlEscaped();
    // The same escaped, shortened URL fills both placeholders.
    form.intro->setText(
            QCoreApplication::translate("NetManager", "<qt>Enter username and password for \"%1\" at %2</qt>")
                    .arg(where, where));
    // On anything but OK the authenticator is left untouched.
    if (ModalScript::Exec(&dialog) != QDialog::Accepted) return;
    authenticator->setUser(form.user->text());
    authenticator->setPassword(form.password->text());
}

void NetManager::proxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    QDialog dialog(OwnerWidget(parent()));
    const CredentialForm form = MakeCredentialForm(&dialog, true);
    form.intro->setText(QCoreApplication::translate("NetManager", "<qt>Connect to proxy \"%1\" using:</qt>")
                                .arg(proxy.hostName().toHtmlEscaped()));
    // The proxy's user name is proposed; an accepted password is also kept for the run.
    form.user->setText(proxy.user());
    if (ModalScript::Exec(&dialog) != QDialog::Accepted) return;
    authenticator->setUser(form.user->text());
    authenticator->setPassword(form.password->text());
    // A later client's loadSettings prefers this password to the password store.
    s_proxyPasswordForRun = form.password->text();
}

void NetManager::sslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    // Takes the peer certificate, or, when the connection has none, the last certificate named by
    // an error, and keys the decision by host, port and that certificate.
    QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
    for (const QSslError& e : errors)
        if (certificate.isNull() && !e.certificate().isNull()) certificate = e.certificate();
    const QString key = CertificateKey(reply->url(), certificate);
    const auto trusted = m_trusted.constFind(key);
    // Errors are ignored silently only when each error of this handshake was accepted before under
    // the same key; one new error asks again.
    if (trusted != m_trusted.constEnd()) {
        bool covered = true;
        for (const QSslError& e : errors) covered = covered && trusted->contains(e);
        if (covered) {
            reply->ignoreSslErrors(errors);
            return;
        }
    }
    QStringList texts;
    for (const QSslError& e : errors) texts << e.errorString();
    const QString text = QCoreApplication::translate(
                                 "NetManager",
                                 "SSL Errors:\n\n%1\n\n%2\n\nDo you want to ignore these errors for this host?")
                                 .arg(shownUrl(reply->url()), texts.join(QLatin1Char('\n')));
    // The question runs a modal loop in which the reply can finish and be deleted; the guard keeps
    // the ignore from touching it then.
    QPointer<QNetworkReply> guard(reply);
    const QMessageBox::StandardButton answer =
            ModalScript::Question(OwnerWidget(parent()), QCoreApplication::applicationName(), text, QString(),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Warning);
    if (answer != QMessageBox::Yes || !guard) return;
    reply->ignoreSslErrors(errors);
    // Accepted errors join the key's list without duplicates, kept for this client's lifetime
    // only.
    QList<QSslError>& accepted = m_trusted[key];
    for (const QSslError& e : errors)
        if (!accepted.contains(e)) accepted << e;
}

void NetManager::loadSettings()
{
    SettingsStoreGuard();
    ProgramSettings settings;
    settings.beginGroup(QStringLiteral("proxy"));
    // Unless the proxy settings are enabled, the application-wide default proxy is used.
    QNetworkProxy proxy(QNetworkProxy::DefaultProxy);
    if (settings.value(QStringLiteral("enabled"), false).toBool()) {
        // Type 0 means SOCKS5, any other value HTTP.
        proxy.setType(settings.value(QStringLiteral("type"), 0).toInt() == 0 ? QNetworkProxy::Socks5Proxy
                                                                              : QNetworkProxy::HttpProxy);
        proxy.setHostName(settings.value(QStringLiteral("hostName")).toString());
        bool ok = false;
        const int port = settings.value(QStringLiteral("port"), 1080).toInt(&ok);
        // A port that is not a number or lies outside 1..65535 falls back to 1080.
        if (ok && port > 0 && port <= 65535) {
            proxy.setPort(quint16(port));
        } else {
            DEBUG_TRACE("proxy port unusable: 1080 taken\n");
            proxy.setPort(1080);
        }
        proxy.setUser(settings.value(QStringLiteral("userName")).toString());
        // Password order: the one given at a prompt this run, then the password store, then a
        // password stored in the settings in the clear.
        QString password = s_proxyPasswordForRun.isEmpty() ? PasswordStoreProxyPassword() : s_proxyPasswordForRun;
        const QString stored = settings.value(QStringLiteral("password")).toString();
        if (!stored.isEmpty()) {
            DEBUG_TRACE("the settings hold a proxy password in the clear; the keyring is the place for it\n");
            if (password.isEmpty()) password = stored;
        }
        proxy.setPassword(password);
    }
    setProxy(proxy);
}

// Parented to the reply, so it dies with it; a reply no longer running gets no timer.
ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int milliseconds, int method) : QObject(reply), m_method(method)
{
    if (!reply || !reply->isRunning()) return;
    m_timer.start(milliseconds, this);
    // Deletes itself when the reply finishes, so the timer cannot fire after the answer.
    connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
}

ReplyTimeout::~ReplyTimeout() = default;

void ReplyTimeout::timerEvent(QTimerEvent* event)
{
    // Ignores other timers and a timer already stopped.
    if (!m_timer.isActive() || event->timerId() != m_timer.timerId()) return;
    m_timer.stop();
    auto* reply = qobject_cast<QNetworkReply*>(parent());
    if (!reply || !reply->isRunning()) return;
    // Method 1 only closes the reply; track passes method 0.
    if (m_method == 1) {
        reply->close();
        return;
    }
    // The abort that follows reports a cancel; the owner reads the time-out.
    reply->setProperty(kTimedOut, true);
    emit reply->errorOccurred(QNetworkReply::TimeoutError);
    reply->abort();
}
