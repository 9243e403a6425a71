#pragma once
// The view root of the app: holds the route stack, the dialog and sheet routes, the snack bars
// and the global overlay. It is the one widget the app shows; its navigator is Nav::instance()
// for as long as it lives.

#include "platform/navigation/nav.h"

#include <QWidget>

namespace platform {

class NavRoot : public QWidget {
    Q_OBJECT
public:
    explicit NavRoot(QWidget* parent = nullptr);
    ~NavRoot() override;

    Nav& nav() { return *nav_; }

    // Sets the table and opens the first route.
    void start(QList<Page> routes, const QString& initialRoute, QVariant argument = {});

protected:
    bool event(QEvent* event) override;
    // Tab and Shift+Tab follow the top route's reading order and stay inside it.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Nav* nav_;
};

}  // namespace platform
