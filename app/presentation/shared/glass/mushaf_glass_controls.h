#pragma once
// The glass kit's controls: the search field, the segmented control, the choice pill, the
// switch and navigation rows and the collapsible type section card. None changes its own value:
// each calls its callback and its owner sets the new state.

#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include "platform/views/ticker.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <utility>

class QLineEdit;
class QVBoxLayout;

namespace platform {
class ToggleSwitch;
}

namespace app {

// A glass field's own text follows the look: the typed text, the hint, the selection and the font.
void applyGlassEditLook(QLineEdit* edit, const GlassPalette& spec);

class MushafSearchField : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    // The looks of the two fields that use it: the kit's own, and the reader search's query.
    struct Look {
        int height = 44;
        double radius = 16;
        double focusedBorderAlpha = 0.9;
        int clearButton = 26;
        int clearIcon = 13;
        QString clearTooltip;
    };
    static constexpr int kSearchIcon = 17;
    static constexpr double kFocusedBorderWidth = 1.4;

    MushafSearchField(GlassPalette spec, QString hint, std::function<void(const QString&)> onChanged,
                      std::function<void()> onClear, bool showClear, Look look, QWidget* parent = nullptr);
    MushafSearchField(GlassPalette spec, QString hint, std::function<void(const QString&)> onChanged,
                      std::function<void()> onClear, bool showClear, QWidget* parent = nullptr)
        : MushafSearchField(std::move(spec), std::move(hint), std::move(onChanged), std::move(onClear), showClear,
                            Look{}, parent) {}

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    // Sets the text without calling the change callback.
    void setText(const QString& text);
    void setShowClear(bool show);
    bool showsClear() const;
    QAbstractButton* clearButton() const { return clear_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void specChanged() override;

private:
    Look look_;
    QLineEdit* edit_;
    GlassIconButton* clear_;
};

class MushafSegmented : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kInset = 4;
    static constexpr double kRadius = 14;
    static constexpr int kPillGap = 1;
    static constexpr double kPillRadius = 11;
    static constexpr qint64 kAnimationMs = 160;

    using Segments = QList<std::pair<QVariant, QString>>;
    MushafSegmented(GlassPalette spec, Segments segments, QVariant selected,
                    std::function<void(const QVariant&)> onSelect, QWidget* parent = nullptr);
    void setSelected(const QVariant& value);
    QVariant selected() const { return selected_; }
    // The index of the marked segment, or -1 when the value is none of them.
    int selectedIndex() const;
    QRectF segmentRect(int index) const;
    // How far each pill shows as selected (0..1, animated).
    double pillSelection(int index) const { return shown_.value(index); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void animateTo(int index);
    Segments segments_;
    QVariant selected_;
    std::function<void(const QVariant&)> onSelect_;
    QList<double> shown_;
    platform::TweenRunner runner_;
};

class MushafChoicePill : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr QMargins kPadding{14, 8, 14, 8};
    static constexpr double kFillAlpha = 0.14;
    static constexpr double kSelectedBorder = 1.4;
    static constexpr int kCheck = 12;
    static constexpr int kCheckGap = 5;
    static constexpr double kLabelSize = 12.5;
    static constexpr int kLabelWeight = 700;

    MushafChoicePill(GlassPalette spec, QString label, bool selected, std::function<void()> onTap,
                     QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextStyle labelStyle() const;
    QString label_;
    bool selected_;
};

// Title over an optional subtitle, shared by the two rows.
class MushafRowBase : public MushafGlassButton {
    Q_OBJECT
public:
    MushafRowBase(GlassPalette spec, QString title, QString subtitle, std::function<void()> onTap, int vPad,
                  QWidget* parent);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

protected:
    double textHeight() const;
    // Paints the title (in the tint when given) and the subtitle within r.
    void paintTexts(QPainter& p, const QRectF& r, const std::optional<QColor>& tint) const;
    int vPad_;

private:
    QString title_, subtitle_;
};

class MushafNavRow : public MushafRowBase {
    Q_OBJECT
public:
    static constexpr int kVPad = 12;
    static constexpr double kInkRadius = 12;
    static constexpr int kTile = 30;
    static constexpr double kTileRadius = 10;
    static constexpr double kTileAlpha = 0.12;
    static constexpr int kIcon = 16;
    static constexpr int kGap = 10;
    static constexpr int kChevron = 16;

    MushafNavRow(GlassPalette spec, QString title, QString subtitle, QString icon, std::optional<QColor> tint,
                 bool chevron, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    std::optional<QColor> tint_;
    bool chevron_;
};

class MushafSwitchRow : public MushafRowBase {
    Q_OBJECT
public:
    static constexpr int kVPad = 8;
    static constexpr int kLeadingGap = 10;
    static constexpr int kSwitchGap = 8;
    static constexpr double kSwitchScale = 0.85;
    static constexpr double kInkRadius = 12;

    MushafSwitchRow(GlassPalette spec, QString title, QString subtitle, bool value,
                    std::function<void(bool)> onChanged, QWidget* leading = nullptr, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return value_; }
    platform::ToggleSwitch* toggle() const { return switch_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void specChanged() override;

private:
    bool value_;
    std::function<void(bool)> onChanged_;
    QPointer<QWidget> leading_;
    platform::ToggleSwitch* switch_;
};

class TypeSectionCard : public MushafGlassCard {
    Q_OBJECT
public:
    TypeSectionCard(GlassPalette spec, QString title, int count, QList<QWidget*> children, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QAbstractButton* header() const { return header_; }

private:
    bool open_ = false;
    QAbstractButton* header_;
    QWidget* body_;
};

}  // namespace app
