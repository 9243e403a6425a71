#pragma once
// The only way out to the network for libmpv: a proxy on 127.0.0.1 that opens a connection only
// to a host of the source policy. libmpv's HTTP layer follows every redirect by itself, so a
// known host answering 302 to another host would otherwise make it fetch from anywhere; through
// the gate every hop, redirects included, is checked again.

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace platform::audio {

class AudioHostGate : public QObject {
    Q_OBJECT
public:
    // allowPlainHttp: plain http requests are forwarded too (tests serve files over http).
    AudioHostGate(QSet<QString> allowedHosts, bool allowPlainHttp, QObject* parent = nullptr);
    ~AudioHostGate() override;

    bool isListening() const;
    // "http://127.0.0.1:<port>", the value of libmpv's http-proxy option.
    QString proxyUrl() const;
    // How long a host may take to accept the connection before the player hears 504: without
    // a network a connection attempt can hang for minutes while the player shows it loading.
    static constexpr int kConnectTimeoutMs = 15000;
    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }

signals:
    // A connection to a host outside the allowed set was refused.
    void refused(const QString& host);

private:
    void accept();
    void serve(QTcpSocket* client);
    void deny(QTcpSocket* client, const QString& host, int code);
    void tunnel(QTcpSocket* client, const QString& host, quint16 port, const QByteArray& firstBytes, bool connectReply);

    QSet<QString> allowedHosts_;
    bool allowPlainHttp_;
    int connectTimeoutMs_ = kConnectTimeoutMs;
    QTcpServer* server_;
};

}  // namespace platform::audio
