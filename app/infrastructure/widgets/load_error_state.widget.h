#pragma once
// The app's one error state for a load that failed: an icon and a title that name the cause
// (no connection, the service out of reach, the service's fault), the failure's user text, a
// retry, and a line on what still works on the device. A failed load is never shown as an empty
// list: screens put this where their list or content would stand. The compact form fits a column
// or a card (smaller, no stretch around it).

#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/errors/failures.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace app {

class LoadErrorState : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> retry;  // none: no retry button (the caller retries on its own)
        QString offline;              // what still works without the service; empty: no line
        QString title;                // empty: the cause's own title
        bool compact = false;
        bool onAccent = false;        // white on an accent-coloured card (the back of a flip card)
    };

    LoadErrorState(const Failure& failure, Options options, QWidget* parent = nullptr);
    // The compact form with a retry (a column's or a card's), named for tests and walks.
    static LoadErrorState* compact(const Failure& failure, std::function<void()> retry, const QString& name,
                                   const QString& title = {});

    FailureCause cause() const { return cause_; }
    QString title() const;
    QString text() const;
    QString offlineText() const;
    QPushButton* retryButton() const { return retry_; }

    static QString titleFor(FailureCause cause);
    // What the learner still has without the service on every screen: the Quran text, the
    // roots and their index, all held on the device.
    static QString deviceText();
    static QString iconFor(FailureCause cause);

private:
    FailureCause cause_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* offline_ = nullptr;
    QPushButton* retry_ = nullptr;
};

// Every error state under a widget (tests and walks look for them).
QList<LoadErrorState*> loadErrorStatesUnder(const QWidget* root);

}  // namespace app
