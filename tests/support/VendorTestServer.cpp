/*
 * Runs a local HTTPS test server and an HTTP CONNECT proxy, each on its own thread with its own
 * event loop, with throwaway certificates made by the openssl command. The server splits each
 * request off its socket, records it under the lock and asks the test's handler for a response. It
 * then queues the response bytes per connection, and Pump writes them strictly in request order as
 * each becomes ready, so tests can hold, delay or release answers. The test thread reaches shared
 * settings and counters only through the mutex, while queued answers and open connections are
 * touched on the server thread alone.
 */
#include "support/VendorTestServer.h"

#include <deque>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs openssl in dir for up to 30 seconds; a timeout or nonzero exit adds a non-fatal test
// failure with openssl's error output and returns false.
bool Openssl(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// An authority (name.crt, name.key) and leaves signed by it.
bool MakeAuthority(const QString& dir, const QString& name, const QString& subject)
{
    // A self-signed certificate marked as an authority, with its key and certificate written as
    // name.key and name.crt in dir.
    return Openssl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", name + ".key", "-out", name + ".crt", "-days", "3650", "-subj", subject, "-addext",
                         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

bool MakeLeaf(const QString& dir, const QString& authority, const QString& name)
{
    QFile ext(dir + "/leaf.ext");
    if (!ext.open(QIODevice::WriteOnly)) return false;
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:vendor.test\nbasicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    ext.close();
    // The serial is the name's hash with the top bit cleared, so it is never negative.
    return Openssl(dir, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                         name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name}) &&
           Openssl(dir, {"x509", "-req", "-in", name + ".csr", "-CA", authority + ".crt", "-CAkey", authority + ".key",
                         "-set_serial", QString::number(qHash(name) & 0x7fffffff), "-out", name + ".crt", "-days",
                         "3650", "-extfile", "leaf.ext"});
}

}  // namespace

// Made once per process: made is set before the work, so a failed openssl step is not retried, and
// later callers get certificates with only dir filled in. The leaves other and other2 are signed
// by a second authority that ScopedTestAuthority does not add.
const TestCertificates& VendorTestCertificates()
{
    static QTemporaryDir dir;
    static TestCertificates certs;
    static bool made = false;
    if (made) return certs;
    made = true;
    const QString d = dir.path();
    certs.dir = d;
    const bool ok = MakeAuthority(d, "ca", "/CN=Veldra Test Authority") && MakeLeaf(d, "ca", "leaf") &&
                    MakeAuthority(d, "unknown", "/CN=Unknown Authority") && MakeLeaf(d, "unknown", "other") &&
                    MakeLeaf(d, "unknown", "other2");
    if (!ok) return certs;
    certs.authority = QSslCertificate(ReadFile(d + "/ca.crt"));
    certs.leafPem = ReadFile(d + "/leaf.crt");
    certs.leafKeyPem = ReadFile(d + "/leaf.key");
    certs.otherPem = ReadFile(d + "/other.crt");
    certs.otherKeyPem = ReadFile(d + "/other.key");
    certs.otherPem2 = ReadFile(d + "/other2.crt");
    certs.otherKeyPem2 = ReadFile(d + "/other2.key");
    return certs;
}

struct ScopedTestAuthority::Saved {
    QSslConfiguration configuration;
};

// Appends the test authority to the process-wide default SSL configuration; each destructor
// restores exactly what its constructor found, so overlapping scopes must end in reverse order.
ScopedTestAuthority::ScopedTestAuthority() : m_saved(new Saved{QSslConfiguration::defaultConfiguration()})
{
    QSslConfiguration c = m_saved->configuration;
    QList<QSslCertificate> cas = c.caCertificates();
    cas << VendorTestCertificates().authority;
    c.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(c);
}

ScopedTestAuthority::~ScopedTestAuthority() { QSslConfiguration::setDefaultConfiguration(m_saved->configuration); }

// Names compare case-insensitively; the first match wins, and an absent header gives an empty
// array.
QByteArray VendorRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return QByteArray();
}

namespace {

// Splits one request off the front of the buffer; false while incomplete.
bool TakeRequest(QByteArray& buffer, VendorRequest& r)
{
    // Example: "GET / HTTP/1.1\r\nContent-Length: 2\r\n\r\nabXYZ" has end 33 and needs 39 bytes;
    // the body becomes "ab", and "XYZ" stays for the next request.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Lines are split on '\n' and trimmed, which drops the '\r'; missing parts of the request line
    // come back empty.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    r.headers.clear();
    int length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0) continue;
        r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        // An absent or non-numeric Content-Length leaves length 0, so only the header block is
        // taken.
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toInt();
    }
    // The body is still arriving: nothing is removed, and the partly filled r is overwritten on
    // the next call.
    if (buffer.size() < end + 4 + length) return false;
    r.body = buffer.mid(end + 4, length);
    r.raw = buffer.left(end + 4 + length);
    buffer.remove(0, end + 4 + length);
    return true;
}

// Statuses not listed here get the reason phrase "Status".
const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

struct VendorTestServer::Impl : QThread {
    // One response's bytes; ready becomes true when they may be written, which is at once, after a
    // delay, or on release.
    struct Answer {
        QByteArray bytes;
        bool ready = false;
    };
    // closing is set once a Connection: close answer is queued, so later pipelined requests on
    // that socket are ignored.
    struct Connection {
        QSslSocket* socket = nullptr;
        QByteArray buffer;
        std::deque<std::shared_ptr<Answer>> answers;
        bool closing = false;
    };

    // Guards the handler, certificate, closeEach, requests and counters, which the test thread
    // also reads and writes.
    mutable QMutex lock;
    std::function<VendorResponse(const VendorRequest&)> handler;
    QByteArray certPem, keyPem;
    bool closeEach = false;
    QList<VendorRequest> requests;
    // outstanding counts requests read whose answers are not yet written or dropped;
    // maxOutstanding keeps its peak.
    int outstanding = 0, maxOutstanding = 0, connections = 0, handshakes = 0;
    quint16 port = 0;
    QSemaphore started;
    QObject* context = nullptr;  // lives on the server's thread
    // Server-thread only.
    std::deque<std::shared_ptr<Answer>> held;
    int credit = 0;  // releases asked for before their answers were there
    QList<std::shared_ptr<Connection>> open;

    class Server : public QTcpServer {
    public:
        explicit Server(Impl* impl) : d(impl) {}
        void incomingConnection(qintptr fd) override { d->Accept(fd); }
        Impl* d;
    };

    // context and port are set before started is released, so the constructor returns only once
    // port() and release() work. open and held are cleared while ctx still exists; the sockets are
    // children of ctx.
    void run() override
    {
        QObject ctx;
        Server server(this);
        context = &ctx;
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        started.release();
        exec();
        open.clear();
        held.clear();
        context = nullptr;
    }

    void Accept(qintptr fd)
    {
        // Certificate and key are read at accept time, so setCertificate affects only later
        // connections; the key is parsed as EC, like the keys made here.
        auto* socket = new QSslSocket(context);
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            return;
        }
        {
            QMutexLocker l(&lock);
            ++connections;
            socket->setLocalCertificate(QSslCertificate(certPem));
            socket->setPrivateKey(QSslKey(keyPem, QSsl::Ec));
        }
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        open << c;
        QObject::connect(socket, &QSslSocket::encrypted, context, [this] {
            QMutexLocker l(&lock);
            ++handshakes;
        });
        QObject::connect(socket, &QIODevice::readyRead, context, [this, c] { Read(c); });
        QObject::connect(socket, &QAbstractSocket::disconnected, context, [this, c] { Drop(c); });
        socket->startServerEncryption();
    }

    // Answers not yet written stop counting as outstanding. Any of them still in held stay there
    // and still use up a release.
    void Drop(const std::shared_ptr<Connection>& c)
    {
        {
            QMutexLocker l(&lock);
            for (const auto& a : c->answers)
                if (a) --outstanding;
        }
        c->answers.clear();
        open.removeAll(c);
        // Deferred because Drop runs from the socket's own signal.
        c->socket->deleteLater();
    }

    void Read(const std::shared_ptr<Connection>& c)
    {
        c->buffer += c->socket->readAll();
        VendorRequest r;
        while (!c->closing && TakeRequest(c->buffer, r)) {
            std::function<VendorResponse(const VendorRequest&)> h;
            bool close = false;
            {
                QMutexLocker l(&lock);
                requests << r;
                maxOutstanding = std::max(maxOutstanding, ++outstanding);
                // The handler is copied under the lock and called outside it, so it may call the
                // server's locking getters.
                h = handler;
                close = closeEach;
            }
            VendorResponse response;
            if (h)
                response = h(r);
            else
                response.body = R"({"Result":{"Status":1}})";
            // Content-Length comes from the body; handler headers are appended after it.
            QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " " + Reason(response.status) +
                               "\r\nContent-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(response.body.size()) + "\r\n";
            if (close) bytes += "Connection: close\r\n";
            for (const auto& h2 : response.headers) bytes += h2.first + ": " + h2.second + "\r\n";
            bytes += "\r\n" + response.body;
            auto answer = std::make_shared<Answer>();
            answer->bytes = bytes;
            c->answers.push_back(answer);
            if (close) c->closing = true;
            // Held answers wait for release; credit left by an earlier release readies one at
            // once. Example: release(2) with nothing held gives credit 2, so the next two held
            // answers go straight out.
            if (response.hold && credit > 0) {
                --credit;
                answer->ready = true;
            } else if (response.hold) {
                held.push_back(answer);
            } else if (response.delayMs > 0) {
                // A weak pointer, so a timer that fires after the connection was dropped pumps
                // nothing.
                std::weak_ptr<Connection> weak = c;
                QTimer::singleShot(response.delayMs, context, [this, answer, weak] {
                    answer->ready = true;
                    if (auto live = weak.lock()) Pump(live);
                });
            } else {
                answer->ready = true;
            }
        }
        Pump(c);
    }

    // Writes from the front only while each answer is ready, so a ready answer behind a held one
    // waits and responses keep request order. With closeEach the socket disconnects after the
    // first write.
    void Pump(const std::shared_ptr<Connection>& c)
    {
        while (!c->answers.empty() && c->answers.front()->ready) {
            c->socket->write(c->answers.front()->bytes);
            c->answers.pop_front();
            bool close = false;
            {
                QMutexLocker l(&lock);
                --outstanding;
                close = closeEach;
            }
            if (close) {
                c->socket->disconnectFromHost();
                return;
            }
        }
    }

    // Readies up to n held answers, oldest first across all connections; the rest of n becomes
    // credit. Example: two held and release(3) readies both and leaves credit 1.
    void Release(int n)
    {
        for (; n > 0 && !held.empty(); --n) {
            held.front()->ready = true;
            held.pop_front();
        }
        credit += n;
        const auto connections = open;
        for (const auto& c : connections) Pump(c);
    }
};

// Serves the test leaf certificate by default, and blocks until the thread listens on a port the
// system picks.
VendorTestServer::VendorTestServer() : d(new Impl)
{
    const TestCertificates& certs = VendorTestCertificates();
    d->certPem = certs.leafPem;
    d->keyPem = certs.leafKeyPem;
    d->start();
    d->started.acquire();
}

// Ends the event loop and waits for run to tear down its connections on the server thread.
VendorTestServer::~VendorTestServer()
{
    d->quit();
    d->wait();
}

quint16 VendorTestServer::port() const { return d->port; }

QString VendorTestServer::baseUrl(const QString& host) const
{
    return QStringLiteral("https://%1:%2").arg(host).arg(d->port);
}

void VendorTestServer::setHandler(std::function<VendorResponse(const VendorRequest&)> handler)
{
    QMutexLocker l(&d->lock);
    d->handler = std::move(handler);
}

void VendorTestServer::setCertificate(const QByteArray& pem, const QByteArray& keyPem)
{
    QMutexLocker l(&d->lock);
    d->certPem = pem;
    d->keyPem = keyPem;
}

void VendorTestServer::setCloseEachConnection(bool close)
{
    QMutexLocker l(&d->lock);
    d->closeEach = close;
}

void VendorTestServer::release(int n)
{
    // Queued onto the server thread, so held, credit and open are touched only there; it returns
    // before the release happens.
    QMetaObject::invokeMethod(d->context, [this, n] { d->Release(n); }, Qt::QueuedConnection);
}

QList<VendorRequest> VendorTestServer::requests() const
{
    QMutexLocker l(&d->lock);
    return d->requests;
}

int VendorTestServer::outstanding() const
{
    QMutexLocker l(&d->lock);
    return d->outstanding;
}

int VendorTestServer::maxOutstanding() const
{
    QMutexLocker l(&d->lock);
    return d->maxOutstanding;
}

int VendorTestServer::connections() const
{
    QMutexLocker l(&d->lock);
    return d->connections;
}

int VendorTestServer::handshakesDone() const
{
    QMutexLocker l(&d->lock);
    return d->handshakes;
}

// ---- the CONNECT proxy

struct VendorConnectProxy::Impl : QThread {
    // An empty user accepts every CONNECT without credentials.
    QByteArray user, password;
    mutable QMutex lock;
    // The first line of each request head, recorded even when authentication then fails.
    QList<QByteArray> lines;
    quint16 port = 0;
    QSemaphore started;

    class Server : public QTcpServer {
    public:
        explicit Server(Impl* impl) : d(impl) {}
        void incomingConnection(qintptr fd) override { d->Accept(this, fd); }
        Impl* d;
    };

    void run() override
    {
        Server server(this);
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        started.release();
        exec();
    }

    void Accept(QObject* parent, qintptr fd)
    {
        // The client socket is a child of the listening server and is deleted on disconnect; its
        // upstream socket is its child.
        auto* client = new QTcpSocket(parent);
        client->setSocketDescriptor(fd);
        auto buffer = std::make_shared<QByteArray>();
        auto upstream = std::make_shared<QTcpSocket*>(nullptr);
        QObject::connect(client, &QAbstractSocket::disconnected, client, [client, upstream] {
            if (*upstream) (*upstream)->disconnectFromHost();
            client->deleteLater();
        });
        QObject::connect(client, &QIODevice::readyRead, client, [this, client, buffer, upstream] {
            // Once the tunnel exists, every byte passes straight through.
            if (*upstream) {
                (*upstream)->write(client->readAll());
                return;
            }
            *buffer += client->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> head = buffer->left(end).split('\n');
            const QByteArray line = head.value(0).trimmed();
            QByteArray credentials;
            for (const QByteArray& h : head)
                if (h.toLower().startsWith("proxy-authorization:")) credentials = h.mid(h.indexOf(':') + 1).trimmed();
            {
                QMutexLocker l(&lock);
                lines << line;
            }
            // Credentials must match "Basic " plus base64 of user:password exactly; otherwise the
            // proxy answers 407 and closes.
            if (!user.isEmpty() && credentials != "Basic " + (user + ":" + password).toBase64()) {
                client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                              "realm=\"test\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            const QList<QByteArray> parts = line.split(' ');
            // Example: "CONNECT vendor.test:4433 HTTP/1.1" gives target 4433; the host part is
            // ignored and the proxy always connects to 127.0.0.1.
            const quint16 target = quint16(parts.value(1).mid(parts.value(1).lastIndexOf(':') + 1).toInt());
            auto* up = new QTcpSocket(client);
            *upstream = up;
            // Bytes sent after the head are forwarded once the upstream connects, after the 200
            // line.
            const QByteArray rest = buffer->mid(end + 4);
            QObject::connect(up, &QAbstractSocket::connected, client, [client, up, rest] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                if (!rest.isEmpty()) up->write(rest);
            });
            QObject::connect(up, &QIODevice::readyRead, client, [client, up] { client->write(up->readAll()); });
            QObject::connect(up, &QAbstractSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            up->connectToHost(QHostAddress::LocalHost, target);
        });
    }
};

// Blocks until the proxy thread listens on a port the system picks.
VendorConnectProxy::VendorConnectProxy(const QByteArray& user, const QByteArray& password) : d(new Impl)
{
    d->user = user;
    d->password = password;
    d->start();
    d->started.acquire();
}

VendorConnectProxy::~VendorConnectProxy()
{
    d->quit();
    d->wait();
}

quint16 VendorConnectProxy::port() const { return d->port; }

QList<QByteArray> VendorConnectProxy::requestLines() const
{
    QMutexLocker l(&d->lock);
    return d->lines;
}
