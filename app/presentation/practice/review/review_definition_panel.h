#pragma once
// The pane beside the review grid on wide windows: the selected root's first definition with
// its source, and the two decisions, "أعرف" and "أحتاج مراجعة", which follow the marks live.

#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace app {

class ReviewController;

// A green disc holding the cards icon, over the review's empty states.
class ReviewEmptyDisc : public QWidget {
public:
    ReviewEmptyDisc(int size, int icon);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int icon_;
};

class ReviewPanelAction : public PaintedButton {
    Q_OBJECT
public:
    ReviewPanelAction(QString icon, QString label, QColor color, std::function<bool()> active,
                      std::function<void()> onTap, QWidget* parent = nullptr);
    bool isActive() const { return active_ && active_(); }
    QSize sizeHint() const override;
    // Follows the active flag (200 ms).
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QColor color_;
    std::function<bool()> active_;
    double shown_ = 0;  // 0 not active … 1 active
    platform::TweenRunner tween_{this};
};

class ReviewDefinitionPanel : public RoleSurface {
    Q_OBJECT
public:
    explicit ReviewDefinitionPanel(QWidget* parent = nullptr);
    // The view of the selected root (none when nothing is selected).
    QWidget* rootView() const { return rootView_; }

private:
    void rebuild();
    ReviewController* controller_;
    QPointer<QWidget> rootView_;
    QPointer<QWidget> content_;
};

}  // namespace app
