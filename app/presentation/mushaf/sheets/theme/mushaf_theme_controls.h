#pragma once
// The small controls of the theme sheets: the labelled action (large in dialogs, small in sheet
// titles), a colour slot row, the name field, the colour dot, the delete confirmation dialog,
// and the one road to the colour picker. Colours are shown as "#RRGGBB"; ink on a user colour
// is dark when the colour is light.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include <QColor>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;

namespace app {

// "#" and six upper-case hexadecimal digits of the red, green and blue bytes (alpha left out).
QString mushafHexColor(const QColor& color);
// 0xFF14181A on a colour whose luminance is above 0.45, else white.
QColor mushafInkOn(const QColor& color);
// The error colour of the app's scheme for the glass brightness.
QColor mushafErrorColor(const GlassPalette& spec);

// The colour picker the theme and view sheets open: the app's picker when one is registered,
// else a plain colour dialog. Completes with the chosen opaque colour, or none when dismissed.
using MushafColorPicker = std::function<QCoro::Task<std::optional<QColor>>(QColor initial, QString title)>;
MushafColorPicker& mushafColorPicker();
QCoro::Task<std::optional<QColor>> pickMushafColor(QColor initial, QString title);

class MushafSheetAction : public MushafLabelButton {
    Q_OBJECT
public:
    static constexpr int kLargeHeight = 46;
    static constexpr int kSmallHeight = 34;
    static constexpr double kRadius = 14;
    static constexpr double kSmallFillAlpha = 0.14;
    static constexpr int kLargePadH = 18;
    static constexpr int kSmallPadH = 14;
    static constexpr double kLargeLabel = 14.5;
    static constexpr double kSmallLabel = 13.5;

    MushafSheetAction(GlassPalette spec, QString label, bool primary, bool large, std::optional<QColor> color,
                      std::function<void()> onTap, QWidget* parent = nullptr);
    bool primary() const { return primary_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool primary_, large_;
    std::optional<QColor> color_;
};

class MushafColorSlotRow : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kSwatch = 26;
    static constexpr double kSwatchRadius = 8;
    static constexpr int kGap = 10;
    static constexpr double kCodeSize = 12.5;

    MushafColorSlotRow(GlassPalette spec, MushafThemeColorSlot slot, QColor color, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    MushafThemeColorSlot slot() const { return slot_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QString code() const { return mushafHexColor(color_); }
    QSize sizeHint() const override { return {280, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MushafThemeColorSlot slot_;
    QColor color_;
};

// One line of right-to-left text on the glass field, outlined in the accent while focused.
class MushafGlassTextField : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr double kRadius = 14;
    static constexpr int kPadH = 14;
    static constexpr int kMaxLength = 40;

    MushafGlassTextField(GlassPalette spec, QString text, QString hint, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    QSize sizeHint() const override { return {280, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void specChanged() override;

private:
    void applyLook();
    QLineEdit* edit_;
};

// A small rounded square of a colour; a tap runs its action.
class MushafColorDot : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kSize = 24;
    static constexpr double kRadius = 7;
    MushafColorDot(GlassPalette spec, QColor color, std::function<void()> onTap, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

// The glass panel that asks before a custom theme is deleted; closes with true for "حذف".
class MushafConfirmDeleteDialog : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr double kRadius = 24;
    static constexpr QMargins kPadding{20, 20, 20, 18};

    MushafConfirmDeleteDialog(GlassPalette spec, QString themeName, QWidget* parent = nullptr);
    static QString titleFor(const QString& themeName);
    static QString message();
    MushafSheetAction* cancelAction() const { return cancel_; }
    MushafSheetAction* deleteAction() const { return delete_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MushafSheetAction* cancel_;
    MushafSheetAction* delete_;
};

// Shows the confirmation over the app; on a true answer deletes the theme, shows "تم حذف
// السمة" and answers true. Any other answer changes nothing. A failing deletion propagates.
QCoro::Task<bool> confirmMushafCustomThemeDeletion(GlassPalette spec, MushafCustomTheme theme);

}  // namespace app
