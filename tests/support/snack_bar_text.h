#pragma once
// The texts of the snack bar on screen, for tests that check what the user was told.

#include "platform/navigation/nav.h"

#include <QLabel>
#include <QStringList>

#include <functional>

namespace testing_support {

// Its labels' texts joined by a space ("" when none shows).
inline QString snackBarText(platform::Nav& nav) {
    QWidget* bar = nav.currentSnackBar();
    if (!bar) return {};
    QStringList texts;
    for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
    return texts.join(u' ');
}

// The non-empty label texts of every snack bar that shows, one after another: each is closed in
// turn, with the loop settled before the first and after each.
inline QStringList takeSnackBarTexts(platform::Nav& nav, const std::function<void()>& settle) {
    QStringList out;
    settle();
    while (QWidget* bar = nav.currentSnackBar()) {
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l->text();
        nav.closeSnackBar();
        settle();
    }
    return out;
}

}  // namespace testing_support
