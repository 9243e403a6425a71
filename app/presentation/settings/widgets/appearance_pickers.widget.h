#pragma once
// The appearance pickers of the settings: the theme mode, the app icon and the tint of the
// home-screen widget with a live preview of that widget. Each reads the settings service,
// follows the value it shows and saves a pick at once.

#include "app/data/models/launcher_icon_variant.model.h"
#include "app/data/models/widget_tint.model.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace app {

class SettingsService;

// The label of a theme mode as the pickers and the settings list show it.
QString themeModeLabel(ThemeMode mode);
// "assets/images/launcher_icon_" + stem + ("_dark") + ".png"
QString launcherIconPreviewAsset(LauncherIconVariant variant, bool dark);

class ThemeModeOptions : public QWidget {
    Q_OBJECT
public:
    explicit ThemeModeOptions(std::function<void()> onPicked = {}, QWidget* parent = nullptr);
    void pick(ThemeMode mode);
    // The row whose check mark shows.
    ThemeMode checkedMode() const;

private:
    std::function<void()> onPicked_;
};

class LauncherIconOptions : public QWidget {
    Q_OBJECT
public:
    explicit LauncherIconOptions(std::function<void()> onPicked = {}, QWidget* parent = nullptr);
    QCoro::Task<> pick(LauncherIconVariant variant);
    LauncherIconVariant checkedVariant() const;
    // The offered rows: every variant but bawaba.
    static QList<LauncherIconVariant> rows();

private:
    std::function<void()> onPicked_;
};

class WidgetTintPreview : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTintPreview(QWidget* parent = nullptr);
    void setTint(WidgetTint tint);
    // The date shown; today unless a test sets it.
    void setDate(QDate date);
    QDate date() const;
    // (width − 28) / 339
    double scale() const;
    QRectF cardRect() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    WidgetTint tint_;
    QColor shown_;
    QDate date_;
};

class WidgetTintPicker : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTintPicker(QWidget* parent = nullptr);
    WidgetTintPreview* preview() const { return preview_; }

private:
    WidgetTintPreview* preview_;
};

// The theme mode picker as a bottom sheet; a pick closes it.
void showThemeModeSheet();

}  // namespace app
