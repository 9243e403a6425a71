/*
 * Shows a list of reciters in a bottom sheet and returns the one tapped. The awaiting function
 * opens the sheet; a row's click closes it with that reciter's id, and the function turns the id
 * into a reference, or into nothing when the sheet closed without one. The rows paint themselves
 * and hold no changing state: the selection is fixed when the sheet is built.
 */
#include "app/presentation/shared/ayah_share/ayah_share_reciter.sheet.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/shared/glass/content_height_scroll.widget.h"
#include "platform/views/svg_icon.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr double kMaxHeightFactor = 0.85;
constexpr int kCheckSize = 20, kRowPadding = 16;

class ReciterRow : public PaintedButton {
public:
    // The base class is built first, so it reads the name before reciter_ moves the value away.
    ReciterRow(EveryayahReciter reciter, bool selected, QWidget* parent)
        : PaintedButton(reciter.name, parent), reciter_(std::move(reciter)), selected_(selected) {
        setFixedHeight(AyahShareReciterSheet::kRowHeight);
        // The mark comes from selected_, so a click must not toggle a state of the button's own.
        setCheckable(false);
    }
    const EveryayahReciter& reciter() const { return reciter_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) p.fillRect(rect(), t.colorScheme.primaryContainer);
        QFont f = t.textTheme.bodyLarge.font();
        f.setWeight(selected_ ? QFont::Bold : QFont::Normal);
        p.setFont(f);
        p.setPen(selected_ ? t.colorScheme.primary : t.colorScheme.onSurface);
        // Leaves 16 + 20 + 8 = 44 pixels free on the left for the check mark and 16 on the right.
        // The room is kept on unselected rows too, so all names are cut at the same width.
        const QRect text = rect().adjusted(kRowPadding + kCheckSize + 8, 0, -kRowPadding, 0);
        drawPageText(p, text, Qt::AlignVCenter | Qt::AlignRight, p.fontMetrics().elidedText(reciter_.name, Qt::ElideRight, text.width()), layoutDirection());
        if (selected_) {
            const QPixmap check = platform::SvgIcon::pixmap(appIconPath(QStringLiteral("check")), t.colorScheme.primary, QSize(kCheckSize, kCheckSize),
                                                            devicePixelRatioF());
            p.drawPixmap(QRect(kRowPadding, (height() - kCheckSize) / 2, kCheckSize, kCheckSize), check);
        }
    }

private:
    EveryayahReciter reciter_;
    bool selected_;
};

}  // namespace

AyahShareReciterSheet::AyahShareReciterSheet(ReciterRef current, QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::RightToLeft);
    auto* list = new QWidget;
    auto* v = cardColumn(list, {0, 0, 0, 0}, 0);
    for (const EveryayahReciter& r : everyayahReciters()) {
        // Only the ids are compared; the source of the current reciter plays no part, so an equal
        // id from another source would be marked as well.
        auto* row = new ReciterRow(r, r.id == current.id, list);
        row->setObjectName(QStringLiteral("reciter.") + r.id);
        // Captures the reciter by value, because the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, r] { closeAppSheet(this, QVariant::fromValue(r.id)); });
        v->addWidget(row);
        rows_ << row;
    }
    auto* scroll = new ContentHeightScroll(list);
    auto* close = new IconButton(QStringLiteral("x"), 20, 40);
    close->setToolTip(QStringLiteral("إغلاق"));
    connect(close, &IconButton::clicked, this, [this] { closeAppSheet(this); });
    auto* scaffold = new AppSheetScaffold(scroll, {QStringLiteral("قارئ الفيديو"), close, {16, 12, 16, 16}, kMaxHeightFactor});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
}

QCoro::Task<std::optional<ReciterRef>> showAyahShareReciterSheet(ReciterRef current) {
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom);
    auto shown = showAppSheet([current] { return new AyahShareReciterSheet(current); }, options);
    const QVariant picked = co_await std::move(shown);
    // A sheet closed by the "x" button carries no id, so the caller gets nullopt and can keep its
    // present reciter.
    if (!picked.isValid() || picked.toString().isEmpty()) co_return std::nullopt;
    co_return ReciterRef{ReciterSource::everyayah, picked.toString()};
}

}  // namespace app
