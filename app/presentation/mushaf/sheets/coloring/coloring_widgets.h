#pragma once
// The small controls of the word-colouring sheet, its pickers and number dialogs: the colouring
// row with its check mark and swatch, the accent action button, the empty tab, the number and
// search fields, the picker row, hairline-separated rows, the dialog buttons and the number
// entry dialog. Each draws from the glass look it is given and reads no service; actions are
// the caller's callbacks.

#include "app/presentation/shared/glass/mushaf_glass_controls.h"

#include "platform/views/ticker.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace app {

class MushafSheetShell;

// A rounded box: the accent with a tick when on, the field fill and border when off; every
// change fades over 160 ms.
class CheckMark : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kSize = 22;
    static constexpr double kRadius = 7;
    static constexpr int kTick = 14;
    static constexpr qint64 kAnimationMs = 160;

    CheckMark(GlassPalette spec, bool on, QWidget* parent = nullptr);
    bool on() const { return on_; }
    void setOn(bool on);
    // How far the box shows as on (0..1, animated).
    double shown() const { return shown_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_;
    double shown_;
    platform::TweenRunner runner_;
};

// A small rounded square of a colour; a colour with alpha 0 (no colour yet) is an empty outline.
class ColorSwatch : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kSize = 28;
    static constexpr double kRadius = 8;
    static constexpr double kShadowAlpha = 0.45;
    static constexpr QPointF kShadowOffset{0, 2};
    static constexpr double kShadowBlur = 8;
    static constexpr int kShadowRoom = 4;

    ColorSwatch(GlassPalette spec, QColor color, std::function<void()> onTap, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    bool isEmptyMark() const { return color_.alpha() == 0; }
    // The swatch's square inside the room kept for its shadow.
    QRectF swatchRect() const;
    QList<GlassShadow> shadows() const;
    QSize sizeHint() const override { return {kSize + 2 * kShadowRoom, kSize + 2 * kShadowRoom}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

// One line of a colouring list: check mark, title, trash button (with a remove action), swatch.
// A tap on the row toggles; the swatch recolours; the trash removes. Assistive technology reads
// the row as a check box in its enabled state.
class ColoringRow : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 54;
    static constexpr int kPadH = 14;
    static constexpr int kGap = 10;
    static constexpr double kInkRadius = 14;

    ColoringRow(GlassPalette spec, QString title, bool enabled, QColor color, std::function<void()> onToggle,
                std::function<void()> onColor, std::function<void()> onRemove = {}, QWidget* parent = nullptr);
    QString title() const { return title_; }
    bool enabledFlag() const { return enabled_; }
    CheckMark* checkMark() const { return check_; }
    ColorSwatch* swatch() const { return swatch_; }
    // The trash button, or null without a remove action.
    GlassIconButton* removeButton() const { return remove_; }
    QRectF titleRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void nextCheckState() override {}  // the owner decides the state

private:
    QString title_;
    bool enabled_;
    CheckMark* check_;
    ColorSwatch* swatch_;
    GlassIconButton* remove_ = nullptr;
};

// A full-width button tinted with the accent: icon and label in the accent.
class GlassActionButton : public MushafLabelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr double kRadius = 14;
    static constexpr int kIcon = 17;
    static constexpr int kGap = 8;
    static constexpr double kLabelSize = 13.5;
    static constexpr int kLabelWeight = 800;

    GlassActionButton(GlassPalette spec, QString label, QString icon, std::function<void()> onTap,
                      QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextStyle labelStyle() const;
    QString icon_;
};

// The view of a tab with nothing in its list: the icon on a tinted tile, the message and a
// plus button with the action, centred in a scrolling column.
class EmptyTab : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kTile = 64;
    static constexpr double kTileRadius = 20;
    static constexpr int kIcon = 28;
    static constexpr int kMessageTop = 16;
    static constexpr int kButtonTop = 18;
    static constexpr int kSideInset = 28;
    static constexpr double kMessageSize = 14;
    static constexpr double kMessageHeight = 1.6;

    EmptyTab(GlassPalette spec, QString icon, QString message, QString actionLabel, std::function<void()> action,
             QWidget* parent = nullptr);
    QString message() const { return message_; }
    GlassActionButton* actionButton() const { return button_; }

private:
    QString message_;
    GlassActionButton* button_;
};

// A caption over a one-line digits field ("أدخل الرقم"): Arabic-Indic digits become ASCII,
// everything else is dropped, and at most four digits stay.
class GlassNumberField : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 4;
    static constexpr int kLabelGap = 6;
    static constexpr int kFieldHeight = 46;
    static constexpr double kRadius = 14;
    static constexpr int kPadH = 14;
    static constexpr double kFocusedBorder = 1.4;

    GlassNumberField(GlassPalette spec, QString label, bool autofocus, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    bool autofocus() const { return autofocus_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void specChanged() override;

private:
    void reformat();
    QLineEdit* edit_;
    bool autofocus_;
};

// The pickers' search field: the kit's field with its search icon and no clear button.
class GlassSearchField : public MushafSearchField {
    Q_OBJECT
public:
    GlassSearchField(GlassPalette spec, QString hint, std::function<void(const QString&)> onChanged,
                     QWidget* parent = nullptr);
};

// One tappable line of a picker: icon tile, title (two lines at most) over a subtitle, a value
// badge, and the chevron towards the reading direction.
class PickerRow : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kPadH = 14;
    static constexpr int kPadV = 12;
    static constexpr int kDensePadV = 8;
    static constexpr int kTile = 32;
    static constexpr double kTileRadius = 10;
    static constexpr int kIcon = 17;
    static constexpr int kGap = 10;
    static constexpr int kChevron = 16;
    static constexpr double kDenseTitleSize = 13;
    static constexpr double kInkRadius = 12;

    PickerRow(GlassPalette spec, QString title, std::optional<QString> subtitle, std::optional<QString> value,
              std::optional<QString> icon, bool dense, std::function<void()> onTap, QWidget* parent = nullptr);
    QString title() const { return title_; }
    std::optional<QString> subtitle() const { return subtitle_; }
    MushafValueBadge* badge() const { return badge_; }
    bool hasIcon() const { return icon_.has_value(); }
    bool dense() const { return dense_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    TextStyle titleStyle() const;
    // The room the title and subtitle take between the icon and the badge or chevron.
    double textWidth(int w) const;
    QStringList titleLines(double width) const;
    QString title_;
    std::optional<QString> subtitle_, icon_;
    bool dense_;
    MushafValueBadge* badge_ = nullptr;
};

// The rows with one hairline between every two neighbours.
QList<QWidget*> separatedRows(const QList<QWidget*>& rows);
// The same, stacked in one column widget.
QWidget* separatedColumn(const QList<QWidget*>& rows);

// A 42-high dialog button rounded 14: primary in the accent with the on-accent label (and,
// when asked, a soft accent shadow unless solid), plain in the field fill with a border.
class GlassDialogButton : public MushafLabelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;
    static constexpr double kRadius = 14;
    static constexpr double kLabelSize = 13.5;
    static constexpr int kLabelWeight = 700;
    static constexpr double kShadowAlpha = 0.3;
    static constexpr QPointF kShadowOffset{0, 5};
    static constexpr double kShadowBlur = 12;
    static constexpr int kShadowRoom = 8;

    GlassDialogButton(GlassPalette spec, QString label, bool primary, std::function<void()> onTap,
                      bool accentShadow = false, QWidget* parent = nullptr);
    bool primary() const { return primary_; }
    QRectF buttonRect() const;
    QList<GlassShadow> shadows() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool primary_, accentShadow_;
};

// A glass dialog of whole-number fields: the title, one field per label (the first focused),
// "إلغاء" and the confirm button. Confirm hands the trimmed texts to the submit action; the
// dialog closes only when that action accepts them (returns true), or on "إلغاء".
class NumberEntryDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr QMargins kPadding{20, 20, 20, 18};
    static constexpr int kFieldGap = 12;
    static constexpr int kTitleGap = 16;
    static constexpr int kButtonsTop = 20;
    static constexpr int kButtonGap = 10;
    static constexpr double kRadius = 24;

    using Submit = std::function<bool(const QStringList&)>;
    NumberEntryDialog(QString title, QStringList labels, QString confirmLabel, Submit submit, QWidget* parent = nullptr);

    QList<GlassNumberField*> fields() const { return fields_; }
    GlassDialogButton* cancelButton() const { return cancel_; }
    GlassDialogButton* confirmButton() const { return confirm_; }
    QString title() const { return title_; }
    // What confirm hands over: every field's text, trimmed, in label order.
    QStringList texts() const;
    void confirm();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

    // Shows the dialog over the app; completes when it closes.
    static QCoro::Task<> show(QString title, QStringList labels, QString confirmLabel, Submit submit);

protected:
    void showEvent(QShowEvent*) override;

private:
    QString title_;
    Submit submit_;
    QList<GlassNumberField*> fields_;
    GlassDialogButton* cancel_ = nullptr;
    GlassDialogButton* confirm_ = nullptr;
    MushafSheetShell* shell_ = nullptr;
    bool focused_ = false;
};

}  // namespace app
