#pragma once
// Small shared controls: loading skeletons, the feature header, chips, the work-in-progress
// notice, the theme-mode button, statistic cards, the sign-in wall and dialog, and owned
// controllers.

#include "platform/registry/registry.h"
#include "platform/registry/rx.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace platform {
class Ticker;
}

namespace app {

// Fades its child between two opacities, forward and back without end.
class SkeletonPulse : public QWidget {
    Q_OBJECT
public:
    SkeletonPulse(QWidget* child, double minOpacity = 0.45, double maxOpacity = 0.85, int durationMs = 950,
                  QWidget* parent = nullptr);
    double opacity() const;

protected:
    // It pulses while shown, on the platform clock.
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    double minOpacity_, maxOpacity_;
    int durationMs_;
    platform::Ticker* ticker_;
};

class SkeletonBone : public QWidget {
    Q_OBJECT
public:
    SkeletonBone(std::optional<double> width, double height, double radius, std::optional<QColor> color = {},
                 QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> width_;
    double height_, radius_;
    std::optional<QColor> color_;
};

// The loading row of download lists.
QWidget* skeletonRowCard();

class FeatureHero : public QWidget {
    Q_OBJECT
public:
    FeatureHero(QWidget* child, QList<QColor> colors, double circleOpacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<QColor> colors_;
    double circleOpacity_;
};

class AppChip : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::optional<QString> count;
        bool selected = false;
        std::function<void()> onTap;
        std::optional<QColor> color, selectedColor, textColor, selectedTextColor, border;
        bool quranFont = false;
        bool large = false;
    };
    explicit AppChip(Options o, QWidget* parent = nullptr);
    static QString cleanLabel(QString label);
    QString shownLabel() const { return cleanLabel(o_.label); }
    bool hasBadge() const { return o_.count.has_value(); }
    int chipHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void paintChip(QPainter& p) const;
    Options o_;
};

class WipBadgeWidget : public QWidget {
    Q_OBJECT
public:
    explicit WipBadgeWidget(std::optional<QString> message = {}, QList<QWidget*> actions = {}, QWidget* parent = nullptr);
    QString message() const { return message_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString message_;
    QWidget* box_;
};

// Light → dark, dark or system → light; the icon follows the mode.
class ThemeModeButton : public QToolButton {
    Q_OBJECT
public:
    explicit ThemeModeButton(QWidget* parent = nullptr);

private:
    void refresh();
};

class StatsDataCard : public QFrame {
    Q_OBJECT
public:
    StatsDataCard(QString value, QString label, QWidget* parent = nullptr);
};

// The signed-in flag that sign-in walls follow; the session service binds its own flag here.
struct AuthState {
    static const platform::Rx<bool>& isLoggedIn();
    static void bind(const platform::Rx<bool>* flag);
    // Opens the sign-in route (on top of the current screen).
    static void openSignIn();
};

// Shows its child to a signed-in user, else an invitation to sign in.
class AuthWall : public QWidget {
    Q_OBJECT
public:
    AuthWall(QString message, QWidget* child, QString title = QStringLiteral("تسجيل الدخول مطلوب"),
             QWidget* parent = nullptr);
    bool showsChild() const;

private:
    void refresh();
    QString title_, message_;
    QPointer<QWidget> child_;
    QPointer<QWidget> invitation_;
};

// Shows the sign-in dialog and returns at once.
void showAuthRequiredDialog(QString message, std::optional<QString> title = {});

// A screen or pane that owns a controller of its own: registered under a tag unique to the owner
// on first use, removed from the registry (and closed) when the owner goes. It belongs to no
// route: one made while a sheet or dialog is open outlives that overlay.
template <typename C>
class OwnedController {
public:
    explicit OwnedController(std::function<std::shared_ptr<C>()> create)
        : tag_(nextTag()), create_(std::move(create)) {}
    ~OwnedController() {
        if (made_) platform::Registry::instance().remove<C>(tag_, /*force=*/true);
    }
    OwnedController(const OwnedController&) = delete;
    OwnedController& operator=(const OwnedController&) = delete;

    C* get() {
        if (!made_) {
            made_ = true;
            // Permanent keeps route scoping away; the owner's forced removal still closes it.
            platform::Registry::instance().put<C>(create_(), tag_, /*permanent=*/true);
        }
        return platform::Registry::instance().find<C>(tag_);
    }
    C* operator->() { return get(); }
    const QString& tag() const { return tag_; }

private:
    // A counter, not the owner's address: a pane made where a deleted one stood would otherwise
    // take its tag, and with it whatever was still registered under that tag.
    static QString nextTag() {
        static quint64 made = 0;
        return QStringLiteral("owned-%1").arg(++made);
    }

    QString tag_;
    std::function<std::shared_ptr<C>()> create_;
    bool made_ = false;
};

// The name the screens use for it.
template <typename C>
using OwnedControllerState = OwnedController<C>;

}  // namespace app
