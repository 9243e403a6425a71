#pragma once
// "/practice-hub": the four practice modes as large cards (two by two from 900 wide), under a
// header; it greets first visits with a welcome dialog.

#include "app/infrastructure/widgets/role_surface.widget.h"
#include "platform/navigation/nav.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGridLayout;
class QScrollArea;

namespace app {

class PracticeHubController;
class PracticeModeCard;
class WidthLimiter;

platform::Page practiceHubPage();

class PracticeHubScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTwoByTwoFrom = 900;
    explicit PracticeHubScreen(std::shared_ptr<PracticeHubController> controller = nullptr, QWidget* parent = nullptr);

    bool isTwoByTwo() const { return twoByTwo_; }
    QList<PracticeModeCard*> cards() const { return cards_; }
    double columnWidth() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void place();
    std::shared_ptr<PracticeHubController> controller_;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    WidthLimiter* limiter_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QList<PracticeModeCard*> cards_;
    bool twoByTwo_ = false;
    bool placed_ = false;
};

// The dialog's content, for the dialog route and for tests.
class PracticeWelcomeDialog : public RoleSurface {
    Q_OBJECT
public:
    explicit PracticeWelcomeDialog(QWidget* parent = nullptr);
    bool dontShowAgain() const { return dontShowAgain_; }
    void toggle();
    void accept();
    QWidget* toggleRow() const { return toggleRow_; }

private:
    bool dontShowAgain_ = false;
    QWidget* toggleRow_ = nullptr;
    QCheckBox* check_ = nullptr;
};

}  // namespace app
