#pragma once
// The review list: a search field, the "all" and "needs review" chips and the grid of learned
// roots; on wide windows the definition panel beside it (Escape clears the selection), on
// narrower ones a tile opens the root's flip card. Loading and empty states while it has none,
// the error state when the roots could not be fetched.

#include "platform/navigation/nav.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QStackedLayout;

namespace app {

class ReviewController;
class ReviewGrid;
class WindowClassBuilder;

class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    // A root whose trimmed text is not empty narrows the grid to it and selects it.
    explicit ReviewScreen(std::optional<QString> root = std::nullopt, QWidget* parent = nullptr);

    ReviewController* controller() const { return controller_; }
    // The grid and the field of the body on screen (none while loading or empty).
    ReviewGrid* grid() const;
    QLineEdit* searchField() const;
    QWidget* panel() const;
    QWidget* emptyState() const { return empty_; }
    // The error state of a failed load (none otherwise).
    QWidget* failedState() const { return failedError_; }
    ~ReviewScreen() override;
    // With the focus in the grid or the panel and a root selected: clears it (true).
    bool escapeClearsSelection();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    void follow();
    ReviewController* controller_;
    QStackedLayout* stack_;
    QWidget* loading_;
    WindowClassBuilder* body_;
    QWidget* empty_;
    QWidget* failed_;
    QPointer<QWidget> failedError_;
    quint64 guardRoute_ = 0;
    QPointer<platform::Nav> guardNav_;
};

}  // namespace app
