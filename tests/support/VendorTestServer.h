// A stand-in for the vendor web service: an HTTPS server on 127.0.0.1 with
// an ephemeral port, on a thread of its own.  It records every raw request,
// answers pipelined requests in order, and can hold, delay, close each
// connection and swap certificates.  VendorConnectProxy is a loopback HTTP
// proxy that tunnels CONNECT requests to 127.0.0.1, whatever host they name.
//
// The certificates are made once per test process with the openssl tool: a
// test authority (trusted only where a test adds it to the default
// QSslConfiguration) and its leaf for 127.0.0.1, "localhost" and
// "vendor.test"; an unknown authority and two leaves of its own.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

struct TestCertificates {
    QSslCertificate authority;         // the test authority
    QByteArray leafPem, leafKeyPem;    // its leaf
    QByteArray otherPem, otherKeyPem;  // a leaf of the unknown authority
    QByteArray otherPem2, otherKeyPem2;
    QString dir;                       // where the PEM files lie
};
// Made at the first call; fails the test when openssl fails.
const TestCertificates& VendorTestCertificates();

// Adds the test authority to the default QSslConfiguration's CA list for
// the object's life.
class ScopedTestAuthority {
public:
    ScopedTestAuthority();
    ~ScopedTestAuthority();

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

struct VendorRequest {
    QByteArray raw;  // the request as received, head and body
    QByteArray method;
    QByteArray target;  // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

struct VendorResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool hold = false;  // sent once released
};

class VendorTestServer {
public:
    // The leaf of the test authority unless other PEM texts are given.
    VendorTestServer();
    ~VendorTestServer();

    quint16 port() const;
    QString baseUrl(const QString& host = QStringLiteral("127.0.0.1")) const;
    // Runs on the server's thread; by default 200 and {"Result":{"Status":1}}.
    void setHandler(std::function<VendorResponse(const VendorRequest&)> handler);
    // For connections accepted from now on.
    void setCertificate(const QByteArray& pem, const QByteArray& keyPem);
    // Every answer ends its connection ("Connection: close").
    void setCloseEachConnection(bool close);
    // Sends the first n held answers (in the order they came); answers
    // still to come count against what is left.
    void release(int n = 1);

    QList<VendorRequest> requests() const;
    int outstanding() const;     // requests received and not answered
    int maxOutstanding() const;  // the most at any moment
    int connections() const;     // connections accepted
    int handshakesDone() const;  // connections that finished the TLS handshake

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

class VendorConnectProxy {
public:
    // With a user, a CONNECT without its Basic credentials gets 407.
    explicit VendorConnectProxy(const QByteArray& user = QByteArray(), const QByteArray& password = QByteArray());
    ~VendorConnectProxy();
    quint16 port() const;
    QList<QByteArray> requestLines() const;  // each CONNECT's first line

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
