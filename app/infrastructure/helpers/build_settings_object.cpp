/*
 * Builds the network settings, either from the build constants or for one local port, and decides
 * which addresses may see the access token. The URL form of mayReceiveToken reduces the address to
 * a lower-case "host" or "host:port" and hands it to the string form. That one first requires a
 * known host, then https, with plain http accepted for loopback only.
 */
#include "app/infrastructure/helpers/build_settings_object.h"

#include <tavrel/build_settings.h>

#include <QHostAddress>

namespace app {

namespace {

// "[::1]:8080" gives "::1" and "localhost:80" gives "localhost". A bare "::1" has several colons,
// so it is kept whole rather than cut at the last one.
QString hostOnly(const QString& hostWithPort) {
    if (hostWithPort.startsWith(u'[')) return hostWithPort.mid(1, hostWithPort.indexOf(u']') - 1);
    const qsizetype colon = hostWithPort.lastIndexOf(u':');
    if (colon > 0 && hostWithPort.count(u':') == 1) return hostWithPort.left(colon);
    return hostWithPort;
}

// QUrl::host() drops the brackets of an IPv6 address, so they are put back to keep the port
// separable. The port appears only when the URL names one.
QString authority(const QUrl& url) {
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(u':')) host = u'[' + host + u']';
    return url.port() >= 0 ? host + u':' + QString::number(url.port()) : host;
}

}  // namespace

BuildSettingsObject BuildSettingsObject::fromBuild() {
    BuildSettingsObject s;
    s.apiHost = QString::fromUtf8(tavrel::build::kApiHost);
    s.assistantHost = QString::fromUtf8(tavrel::build::kAssistantHost);
    // Lower-cased because mayReceiveToken lower-cases the host before it looks it up in this set.
    for (const QString& h : QString::fromUtf8(tavrel::build::kTrustedHosts).split(u';', Qt::SkipEmptyParts))
        s.trustedHosts.insert(h.trimmed().toLower());
    s.prayerHost = QString::fromUtf8(tavrel::build::kPrayerHost);
    s.geocodingHost = QString::fromUtf8(tavrel::build::kGeocodingHost);
    s.tileHost = QString::fromUtf8(tavrel::build::kTileHost);
    s.tileUserAgent = QString::fromUtf8(tavrel::build::kTileUserAgent);
    return s;
}

BuildSettingsObject BuildSettingsObject::local(quint16 port) {
    BuildSettingsObject s;
    s.scheme = QStringLiteral("http");
    s.apiHost = QStringLiteral("127.0.0.1:%1").arg(port);
    s.assistantHost = s.apiHost;
    s.trustedHosts = {s.apiHost};
    s.prayerHost = s.apiHost;
    s.geocodingHost = s.apiHost;
    s.tileHost = s.apiHost;
    s.tileUserAgent = QString::fromUtf8(tavrel::build::kTileUserAgent);
    return s;
}

bool isLoopbackHost(const QString& hostWithPort) {
    const QString host = hostOnly(hostWithPort).toLower();
    if (host == QLatin1String("localhost")) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool BuildSettingsObject::mayReceiveToken(const QString& host, const QString& scheme) const {
    // The port is part of the comparison: "example.org:8443" does not match a listed
    // "example.org".
    const QString h = (host.isEmpty() ? apiHost : host).toLower();
    // The API host is always trusted; others only when listed.
    if (h != apiHost.toLower() && !trustedHosts.contains(h)) return false;
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(h));
}

bool BuildSettingsObject::mayReceiveToken(const QUrl& url) const {
    return mayReceiveToken(authority(url), url.scheme().toLower());
}

}  // namespace app
