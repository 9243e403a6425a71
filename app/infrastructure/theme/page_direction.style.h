#pragma once
// The application runs left to right and its pages right to left. Qt's styles lay out the labels
// of buttons, boxes and tabs in the painter's direction, which is the application's, so a Latin
// word in an Arabic label ("استخدم حساب Google") came first on the right. This style lays each
// label out in its widget's direction, in the same place.

#include <QProxyStyle>

namespace app {

class PageDirectionStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // Makes it the application's style, once; a style sheet set later wraps it.
    static void install();
};

}  // namespace app
