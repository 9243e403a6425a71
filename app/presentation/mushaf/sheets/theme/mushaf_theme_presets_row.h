#pragma once
// The page themes of the appearance in force as a row of miniature pages: the built-in presets,
// then the user's own, then a card that starts a new theme. A tap applies a theme; its copy
// button, a long press or a right click opens the theme's actions (copy and edit; for the
// user's own also edit and delete). The row follows every reload of the colour configuration:
// it is made again when the themes change, and only moves its check mark when the choice does.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include "platform/views/ticker.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QScrollArea;
class QHBoxLayout;

namespace app {

class MushafColorConfigService;

// A small page in the theme's colours that shows each of its ten slots once.
void paintMushafPresetPreview(QPainter& p, const QRectF& r, const MushafThemePreset& preset, bool rightToLeft);

class MushafPresetCard : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr QSize kFrame{88, 124};
    static constexpr double kFrameRadius = 14;
    static constexpr int kNameGap = 6;
    static constexpr int kNameHeight = 18;
    static constexpr double kSelectedBorder = 2;
    static constexpr double kBorderAlpha = 0.35;
    static constexpr qint64 kSelectMs = 160;
    static constexpr int kCopyButton = 24;
    static constexpr int kCopyIcon = 12;
    static constexpr int kCopyInset = 6;
    static constexpr int kBadge = 20;
    static constexpr int kBadgeIcon = 12;
    static constexpr int kBadgeInset = 6;
    static constexpr qint64 kLongPressMs = 500;

    MushafPresetCard(GlassPalette spec, MushafThemePreset preset, bool selected, std::function<void()> onTap,
                     std::function<void()> onActions, QWidget* parent = nullptr);
    const MushafThemePreset& preset() const { return preset_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // How far the card shows as selected (0..1, animated).
    double selection() const { return shown_; }
    QAbstractButton* copyButton() const { return copy_; }
    // The name as drawn under the frame (elided to the card's width).
    QString shownName() const;
    QRectF frameRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    MushafThemePreset preset_;
    bool selected_;
    double shown_;
    std::function<void()> onActions_;
    QAbstractButton* copy_;
    quint64 pressTimer_ = 0;
    bool longPressed_ = false;
    platform::TweenRunner runner_;
};

class MushafNewThemeCard : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kPlusIcon = 22;
    MushafNewThemeCard(GlassPalette spec, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

class MushafThemePresetsRow : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kGap = 10;
    static constexpr QMargins kPadding{4, 6, 4, 4};

    MushafThemePresetsRow(GlassPalette spec, MushafColorConfigService* colors, QWidget* parent = nullptr);
    QList<MushafPresetCard*> cards() const;
    MushafNewThemeCard* newThemeCard() const { return newCard_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QSize sizeHint() const override;

    // The row's actions, as its cards run them.
    static QCoro::Task<> openActions(MushafThemePreset preset);
    static QCoro::Task<> startNewTheme(MushafBrightness brightness);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void sync();
    void rebuild();
    void reveal(QWidget* card);

    MushafColorConfigService* colors_;
    QScrollArea* scroll_;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
    MushafNewThemeCard* newCard_ = nullptr;
    QList<QPointer<MushafPresetCard>> cards_;
    QList<MushafThemePreset> shown_;
    bool revealed_ = false;
};

// The actions of one theme: "تعديل" (the user's own), "نسخ وتعديل", "حذف" (the user's own).
// Each closes this sheet before it opens the editor or the confirmation.
class MushafThemeActionsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRouteName = "/mushaf-theme-actions";
    MushafThemeActionsSheet(MushafThemePreset preset, QWidget* parent = nullptr);
    bool isCustom() const { return custom_.has_value(); }
    // The rows in order, with their titles.
    QList<QAbstractButton*> rows() const { return rows_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

private:
    std::optional<MushafCustomTheme> custom_;
    QList<QAbstractButton*> rows_;
    QWidget* column_ = nullptr;
};

}  // namespace app
