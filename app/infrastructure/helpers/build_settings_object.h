#pragma once
// The network settings the clients read: the API host, the assistant host, the trusted hosts and
// the scheme. Production values come from the build (<tavrel/build_settings.h>); tests make one
// that points at the fake service on 127.0.0.1 over http.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace app {

struct BuildSettingsObject {
    QString scheme = QStringLiteral("https");
    // Host names, optionally with ":port".
    QString apiHost;
    QString assistantHost;
    // Hosts (as "name" or "name:port") that receive the user's access token, besides the API host.
    QSet<QString> trustedHosts;
    // Public outside services of the prayer tools; none of them ever receives the token.
    QString prayerHost;
    QString geocodingHost;
    QString tileHost;
    QString tileUserAgent;

    // The values of this build.
    static BuildSettingsObject fromBuild();
    // Everything on one local host and port over http (tests).
    static BuildSettingsObject local(quint16 port);

    // Whether host (as given to a call; empty means the API host) may receive the token: it must
    // be in the trusted set and reached over https, or be this machine's loopback address.
    bool mayReceiveToken(const QString& host, const QString& scheme) const;
    bool mayReceiveToken(const QUrl& url) const;
};

// True for 127.0.0.1, ::1 and localhost, with or without a port.
bool isLoopbackHost(const QString& hostWithPort);

}  // namespace app
