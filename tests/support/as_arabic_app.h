#pragma once
// A widget's picture as the app shows it (the application left to right, the page right to left)
// and as an application started right to left would show it: text laid out by the page's own
// direction looks the same in both.

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <utility>

namespace testing_support {

inline std::pair<QImage, QImage> shownAndAsArabicApp(QWidget* widget) {
    const QImage shown = widget->grab().toImage();
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QImage asArabic = widget->grab().toImage();
    QGuiApplication::setLayoutDirection(before);
    return {shown, asArabic};
}

}  // namespace testing_support
