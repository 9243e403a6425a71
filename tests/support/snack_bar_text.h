#pragma once
// The texts of the snack bar on screen, for tests that check what the user was told.

#include "platform/navigation/nav.h"

#include <QLabel>
#include <QStringList>

namespace testing_support {

// Its labels' texts joined by a space ("" when none shows).
inline QString snackBarText(platform::Nav& nav) {
    QWidget* bar = nav.currentSnackBar();
    if (!bar) return {};
    QStringList texts;
    for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
    return texts.join(u' ');
}

}  // namespace testing_support
