#pragma once
// Google sign-in for an installed application: the authorisation-code flow in the system
// browser with a loopback redirect to 127.0.0.1 on port 8000, a random state that the redirect
// must carry back, and PKCE (S256). The listener binds the loopback address only, accepts one
// redirect and closes. The client identifier and secret are settings of the build.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>

namespace app {

struct GoogleCredentials {
    QString idToken;
    QString accessToken;
    QString refreshToken;
};

struct GoogleSignInConfig {
    QString clientId;
    QString clientSecret;
    QUrl authorizationUrl{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl tokenUrl{QStringLiteral("https://oauth2.googleapis.com/token")};
    quint16 port = 8000;
    QStringList scopes{QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")};
    int timeoutMs = 60'000;

    // The client of this build (<tavrel/build_settings.h>) and Google's endpoints.
    static GoogleSignInConfig fromBuild();
    bool isConfigured() const { return !clientId.isEmpty(); }
};

class GoogleSignIn : public QObject {
    Q_OBJECT
public:
    enum class Error { notConfigured, portInUse, browserFailed, denied, stateMismatch, timedOut, exchangeFailed, busy };
    struct Failure {
        Error error;
        QString detail;  // for the debug log; never holds a code or a token
    };
    using Outcome = std::expected<GoogleCredentials, Failure>;

    explicit GoogleSignIn(GoogleSignInConfig config, QObject* parent = nullptr);
    ~GoogleSignIn() override;

    // Opens the browser on the consent page and waits (at most the configured time) for its
    // redirect, then exchanges the code for tokens.
    QCoro::Task<Outcome> signIn();
    // Forgets the Google session of this run. Nothing of it is kept between runs.
    void signOut();
    bool isRunning() const { return running_; }

    // Opens the consent page; QDesktopServices by default, tests play the browser themselves.
    std::function<bool(const QUrl&)> openBrowser;

    // The PKCE pair: a random verifier and its S256 challenge.
    static QString makeCodeVerifier();
    static QString codeChallenge(const QString& verifier);
    static QString makeState();

private:
    GoogleSignInConfig config_;
    bool running_ = false;
};

}  // namespace app
