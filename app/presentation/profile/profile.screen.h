#pragma once
// The "/profile" screen (behind the sign-in wall, with its app bar over the form) and the profile
// pane of the wide settings layout, which owns a controller of its own.

#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/profile/controllers/profile.controller.h"
#include "app/presentation/profile/widgets/profile_form.widget.h"
#include "platform/navigation/nav.h"

#include <QPointer>
#include <QWidget>

namespace app {



class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);
    // The form while someone is signed in; none behind the wall.
    ProfileForm* form() const { return form_; }
    AuthWall* wall() const { return wall_; }

private:
    // A sign-in fills a fresh form from the new user; a sign-out drops the old one.
    void followSession();

    AuthWall* wall_;
    QWidget* content_;
    QPointer<ProfileForm> form_;
    bool signedIn_ = false;
};

class ProfilePane : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePane(QWidget* parent = nullptr);
    ProfileController* controller() { return controller_.get(); }
    ProfileForm* form() const { return form_; }

private:
    OwnedControllerState<ProfileController> controller_;
    ProfileForm* form_;
};

// The route table's entry for "/profile".
platform::Page profilePage();

}  // namespace app
