#pragma once
// The small pieces the prayer tool pages share: the page frame (background, sub-header, body),
// a themed text label, a round icon button, an outlined pill button, tabular digits and the
// helper that pushes a tool as a page.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"  // drawTabularText

#include <QLabel>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace app {

class PrayerSubHeader;

QColor withAlphaF(QColor color, double alpha);
QFont toolFont(const QWidget* w, double size, int weight);
// The text with a right-to-left mark in front when the widget reads right to left, so that a
// painted text that starts with a number ("7 موضوع") keeps its reading order.
QString readingOrder(const QWidget* w, const QString& text);

// A page on the app's page background: the sub-header on top, the body below it.
class PrayerToolPage : public QWidget {
    Q_OBJECT
public:
    PrayerToolPage(QString title, QColor accent, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    PrayerSubHeader* header() const { return header_; }
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PrayerSubHeader* header_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
};

// A label whose colour is picked from the theme (the scheme's on-surface when none is given).
class ToolText : public QLabel {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    ToolText(const QString& text, double size, int weight = 400, ColorOf color = {}, QWidget* parent = nullptr);
    void setColorOf(ColorOf color);
    static QColor muted(const ThemeData& t) { return t.appColors.textMuted; }

private:
    void applyTheme();
    ColorOf color_;
};

// A painted button of the tool pages: the kit's tap target, repainted as the pointer comes and
// goes.
class ToolTapButton : public ActionTapWidget {
    Q_OBJECT
public:
    explicit ToolTapButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void click() { tapped(); }

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A filled round button with an icon in its middle.
class ToolRoundButton : public ToolTapButton {
    Q_OBJECT
public:
    ToolRoundButton(QString icon, int size, std::function<void()> onTap, QWidget* parent = nullptr);
    void setIcon(QString icon);
    void setFill(QColor fill, QColor iconColor);
    // An outline instead of a fill (the fill colour becomes the outline's).
    void setOutlined(bool outlined);
    QString icon() const { return icon_; }
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QColor fill_ = Qt::gray;
    QColor iconColor_ = Qt::white;
    bool outlined_ = false;
};

// A text button: an outlined pill, or filled in its colour.
class ToolPillButton : public ToolTapButton {
    Q_OBJECT
public:
    ToolPillButton(QString text, QColor color, bool filled, std::function<void()> onTap, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor color_;
    bool filled_;
};

// Pushes a page that is not in the route table; the screen is made when the page opens.
void pushToolPage(const QString& name, std::function<QWidget*()> screen);

}  // namespace app
