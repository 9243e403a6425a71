#pragma once
// The "/auth" screen: the sign-in and registration forms of the route's AuthController, beside a
// decorated pane from 840 logical pixels, or under a collapsing header with the logo below that.

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace app {

class AuthController;
class AuthFormPair;
class IconButton;
class WindowClassBuilder;

class AuthScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreen(QWidget* parent = nullptr);

    // Expanded and large widths (from 840) show the two panes.
    static bool showsTwoPanes(double width);
    bool isTwoPane() const;
    AuthController* controller() const { return controller_; }
    // The forms of the layout that shows now.
    AuthFormPair* forms() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* build(QWidget* parent, double width);
    QWidget* formColumn();
    // The back arrow and "سأقوم بالتسجيل لاحقاً" depend on what lies under this route.
    void updateRouteButtons();

    AuthController* controller_;
    WindowClassBuilder* layout_;
};

}  // namespace app
