// The vendor catalogue's web-service client: identifier lookups (GET) and
// structure searches (POST, JSON body) over HTTPS, at most two in flight,
// each with a time-out.  Every finished reply, errors included, reaches the
// owner once through replyReceived with its query text and a parsed JSON
// document (empty on failure); errors reach it first through the reply's
// error signal.
//
// The account code is a secret: it goes only into the requests.  Traced
// bodies show "***", prompts and error texts show URLs without their query,
// and the code is cut out of every error text (errorTextOf).
#pragma once

#include <QBasicTimer>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QJsonDocument;
class QNetworkProxy;

// The settings key of the service's base URL (scheme, host and port; the
// request paths are appended).  Only "https" is taken.
extern const char kMolportBaseUrlKey[];
extern const char kMolportDefaultBaseUrl[];
// The base URL from the settings, or the default (traced) when the setting
// is not an https URL with a host.
QUrl MolportBaseUrl();

class NetManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit NetManager(QObject* owner);
    ~NetManager() override;

    void setCredentials(const QString& user, const QString& code);
    // Null when the sends were stopped (stopSending) while waiting.
    QNetworkReply* loadMolecule(const QString& query);
    QNetworkReply* chemicalSearch(const QString& structure, int searchType, int maxSeconds, int maxCount,
                                  float similarity);

    // A waiting send returns at once without sending, and so do later ones.
    void stopSending();
    int inFlight() const { return m_inFlight; }

    // The reply's error text with its URL shown without query or user info
    // and the account code cut out.
    QString errorTextOf(QNetworkReply* reply) const;
    // The URL as prompts show it: no query, no user info.
    static QString shownUrl(const QUrl& url);
    // The reply was aborted by its time-out / for its size.
    static bool timedOut(const QNetworkReply* reply);
    static bool tooLarge(const QNetworkReply* reply);

    // The lookup's time-out (60000 ms; tests shorten it) and the largest
    // reply read (64 MiB).
    static int lookupTimeoutMs;
    static qint64 replySizeCap;

public slots:
    void loadSettings();
    void requestFinished(QNetworkReply* reply);
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void proxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

signals:
    void replyReceived(QString& query, QJsonDocument* document);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    // Waits while two requests are in flight; false when the sends were stopped.
    bool waitForRoom();
    QNetworkReply* track(QNetworkReply* reply, const QString& query, int timeoutMs);
    QString withoutCode(QString text) const;

    // Accepted certificate exceptions: host:port and the certificate's
    // SHA-256 digest, to the errors the user saw.
    QMap<QString, QList<QSslError>> m_trusted;
    QString m_user;
    QString m_code;
    QMap<QNetworkReply*, QString> m_queries;
    int m_inFlight = 0;
    bool m_stopped = false;
    QUrl m_base;
};

// Aborts (method 0) or closes (1) a reply still running after its time.
// A child of the reply: it goes with it, and a reply that finishes in time
// takes it away.
class ReplyTimeout : public QObject {
    Q_OBJECT
public:
    ReplyTimeout(QNetworkReply* reply, int milliseconds, int method);
    ~ReplyTimeout() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
    int m_method;
};

// The proxy password given at the proxy prompt, kept for the run only
// (tests clear it).
void NetManagerForgetProxyPassword();
