#pragma once
// The invitation to sign in that a guest sees when progress is at stake: a prompt (icon, title,
// message, what an account gives, a sign-in button) and the bottom sheet that shows it with a
// button to go on as a guest.

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

struct GuestSignInFeature {
    QString icon;  // an icon name of assets/icons
    QString title;
    QString description;
};

// The four lines the progress sheet always shows.
const QList<GuestSignInFeature>& guestProgressFeatures();

class GuestSignInPrompt : public QWidget {
    Q_OBJECT
public:
    GuestSignInPrompt(QString title, QString message, QList<GuestSignInFeature> features, std::function<void()> onSignIn,
                      QString icon, QWidget* parent = nullptr);
};

inline constexpr const char kGuestProgressTitle[] = "تقدمك غير محفوظ!";
inline constexpr const char kGuestProgressMessage[] =
    "أنت تتصفح كزائر، ولا يتم حفظ تقدمك. سجّل الدخول للاحتفاظ بما تعلمته ومتابعة إحصائياتك وفتح جميع ميزات التطبيق.";

// Completes when the sheet closes: true when the guest chose to sign in (onSignIn then runs once,
// after the sheet is gone), false for "go on as a guest", none when dismissed otherwise. With
// review, the sheet wears the revision look.
QCoro::Task<std::optional<bool>> showGuestProgressSignInSheet(std::function<void()> onSignIn,
                                                              QString title = QString::fromUtf8(kGuestProgressTitle),
                                                              QString message = QString::fromUtf8(kGuestProgressMessage),
                                                              bool review = false);

}  // namespace app
