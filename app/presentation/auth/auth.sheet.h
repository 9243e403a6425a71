#pragma once
// The compact invitation to sign in that floats over the main screen once, right after
// onboarding: a welcome with the choice of e-mail, Google or going on as a guest, then the
// e-mail forms. Its form state and flows are the registered AuthController's.

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace platform {
class TweenRunner;
}

namespace app {

class AuthController;
class AuthFormPair;

enum class AuthStage { intro, email };

class AuthSheet : public QWidget {
    Q_OBJECT
public:
    explicit AuthSheet(AuthController* controller, QWidget* parent = nullptr);

    AuthStage stage() const { return stage_; }
    AuthFormPair* forms() const { return forms_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _openEmailStage();
    void _backToIntro();
    void setStage(AuthStage stage);
    int contentHeight() const;
    void close();

    AuthController* controller_;
    AuthStage stage_ = AuthStage::intro;
    QScrollArea* scroll_;
    QWidget* content_;
    QWidget* introHero_;
    QWidget* emailHero_;
    QWidget* introBody_;
    QWidget* emailBody_;
    AuthFormPair* forms_;
    platform::TweenRunner* resize_;
    std::optional<int> animatedHeight_;
};

// Shows the sheet until it is closed, by whatever means; registers an AuthController for that
// time when none is registered.
QCoro::Task<> showAuthSheet();

}  // namespace app
