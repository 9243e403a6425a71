#pragma once
// The one sheet presenter: a modal bottom sheet, a centred dialog or a panel from the end edge,
// chosen by the caller or by the window width; the content reads AppSheetScope to adapt. Every
// dialog and bottom sheet of the app opens here, those with a look of their own too (unframed).

#include "platform/navigation/nav.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace app {

enum class AppSheetPresentation { autoChoice, autoPanel, bottom, dialog, endPanel };

namespace AppSheetPresentations {
// The concrete presentation for a window width ("wide" from 840).
AppSheetPresentation resolve(AppSheetPresentation requested, double width);
}  // namespace AppSheetPresentations

struct AppSheetScope {
    // The presentation of the enclosing app sheet; bottom when there is none.
    static AppSheetPresentation of(const QWidget* w);
    static std::optional<AppSheetPresentation> maybeOf(const QWidget* w);
    static void set(QWidget* frame, AppSheetPresentation p);
};

// The route a sheet opens on. Each value left unset is the presentation's own; for an unframed
// sheet that is the navigator's plain one.
struct AppSheetRoute {
    QString name;
    bool dismissible = true;  // a barrier tap or Escape closes with no result
    std::optional<Qt::Alignment> alignment;  // dialogs and panels
    std::optional<QMargins> margins;         // dialogs and panels: the room kept free around them
    std::optional<platform::Transition> transition;
    int maxWidth = 0;                         // bottom sheets; 0: the window's width
    std::optional<double> maxHeightFraction;  // bottom sheets, of the window's height
};

struct AppSheetOptions {
    // A sheet that keeps a look of its own: the content shown as it is (it draws its surface and
    // sizes itself), on a route of that name, as a dialog or a bottom sheet.
    static AppSheetOptions unframed(AppSheetPresentation presentation, QString routeName = {});
    // A sheet that draws its own surface and sizes to its content, on a transparent frame, over a
    // black barrier of that opacity when one is given.
    static AppSheetOptions selfDrawn(AppSheetPresentation presentation = AppSheetPresentation::autoChoice,
                                     std::optional<double> barrierOpacity = std::nullopt);

    std::optional<QColor> backgroundColor;
    // Without a background colour: painted with the theme's surface, read at paint time.
    bool surfaceBackground = false;
    std::optional<QColor> barrierColor;
    double dialogMaxWidth = 560;
    bool enableDrag = true;
    bool isScrollControlled = false;
    double panelWidth = 400;
    AppSheetPresentation presentation = AppSheetPresentation::autoChoice;
    std::optional<double> shapeRadius;  // bottom sheets only
    // False: no frame of the app's around the content; it is not counted by isAppSheetOpen
    // unless it is a bottom sheet.
    bool framed = true;
    AppSheetRoute route;
};

// Shows the builder's content; completes with the value it was closed with (Nav::closeRouteOf
// or a pop), or an invalid QVariant when dismissed.
QCoro::Task<QVariant> showAppSheet(std::function<QWidget*()> builder, AppSheetOptions options = {});
// Asks through an app sheet: the value the content closed it with when that value is a T, else
// nullopt (dismissed, or closed with another type).
template <typename T>
QCoro::Task<std::optional<T>> askInSheet(std::function<QWidget*()> builder, AppSheetOptions options = {}) {
    QCoro::Task<QVariant> shown = showAppSheet(std::move(builder), std::move(options));
    const QVariant result = co_await std::move(shown);
    if (result.metaType() != QMetaType::fromType<T>()) co_return std::nullopt;
    co_return result.value<T>();
}
// A bottom sheet is open, or a dialog or end-panel sheet is still open.
bool isAppSheetOpen();
// Closes the app sheet that holds this widget with a result.
bool closeAppSheet(const QWidget* inside, QVariant result = {});

// A 40 × 4 pill handle.
class SheetGrabber : public QWidget {
    Q_OBJECT
public:
    explicit SheetGrabber(QMargins margin = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QMargins margin_;
};

// The shared frame of sheet content: grabber (bottom sheets), title row with a close button
// (dialogs and panels), and the body.
class AppSheetScaffold : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* trailing = nullptr;  // replaces the default close button
        QMargins insets{16, 12, 16, 16};
        double maxHeightFactor = 0.85;
    };
    AppSheetScaffold(QWidget* body, Options options, QWidget* parent = nullptr);

    AppSheetPresentation presentation() const;
    bool hasGrabber() const;
    bool hasCloseButton() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    QWidget* body_;
    Options options_;
    QVBoxLayout* column_ = nullptr;
    SheetGrabber* grabber_ = nullptr;
    QWidget* close_ = nullptr;
    bool built_ = false;
};

// The ready-made sheet for a title and an HTML text; links pass the same checks as openUrl.
class InfoBottomSheet : public QWidget {
    Q_OBJECT
public:
    InfoBottomSheet(QString title, QString htmlBody, QWidget* parent = nullptr);
    bool showsCloseButton() const;
    static QString cleanLink(QString link);

protected:
    bool event(QEvent* e) override;

private:
    void build();
    void applyBody();
    QString title_, body_;
    bool built_ = false;
    QWidget* close_ = nullptr;
    QLabel* bodyLabel_ = nullptr;
};

QCoro::Task<> showInfoSheet(QString htmlBody, QString title, double dialogMaxWidth = 560);

}  // namespace app
