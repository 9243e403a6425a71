#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

// The page theme the pages are painted in (a neutral preset outside the reader's services).
MushafThemePreset pagePreset(const QWidget* w) {
    if (auto* config = platform::tryFind<MushafColorConfigService>()) return config->pageTheme().preset;
    return mushafDefaultPreset(AppTheme::of(w).isDark() ? MushafBrightness::dark : MushafBrightness::light);
}

constexpr int kSide = 16;

}  // namespace

MushafChromeBar::MushafChromeBar(bool atTop, QWidget* parent) : QWidget(parent), atTop_(atTop) {
    setObjectName(atTop ? QStringLiteral("mushaf.chrome.top") : QStringLiteral("mushaf.chrome.bottom"));
    setLayoutDirection(Qt::RightToLeft);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSide, atTop ? 2 : 4, kSide, atTop ? 8 : 4);
    row->setSpacing(4);
    onThemeChanged(this);
}

void MushafChromeBar::setShown(double t) {
    shown_ = std::clamp(t, 0.0, 1.0);
    // Nothing of a hidden band is drawn or takes a pointer.
    setVisible(shown_ > 0);
    update();
}

void MushafChromeBar::setText(QString text) {
    if (text_ == text) return;
    text_ = std::move(text);
    update();
}

void MushafChromeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MushafThemePreset preset = pagePreset(this);
    const bool solid = AppTheme::instance().removeTransparency.peek();
    const double t = shown_;
    const QRectF r = rect();
    if (flat_) {
        QColor fill = preset.background();
        if (!solid) {
            // Frosted over the page: the page colour lightened by a white sheen.
            fill.setAlphaF(0.9 * t);
            p.fillRect(r, fill);
            QLinearGradient sheen(r.topLeft(), r.bottomLeft());
            const bool dark = AppTheme::of(this).isDark();
            QColor white(255, 255, 255);
            white.setAlphaF((dark ? 0.10 : 0.35) * t);
            sheen.setColorAt(0, white);
            white.setAlphaF(0);
            sheen.setColorAt(0.42, white);
            p.fillRect(r, sheen);
        } else {
            fill.setAlphaF(t);
            p.fillRect(r, fill);
        }
        QColor rule = preset.rule();
        rule.setAlphaF((solid ? 1.0 : 0.35) * t);
        p.setPen(QPen(rule, 1));
        const double y = atTop_ ? r.bottom() - 0.5 : r.top() + 0.5;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    } else {
        // Floating: a scrim fading from the edge inward.
        QColor c = preset.background();
        c.setAlphaF((solid ? 1.0 : 0.92) * t);
        QColor clear = preset.background();
        clear.setAlphaF(0);
        QLinearGradient g(atTop_ ? r.topLeft() : r.bottomLeft(), atTop_ ? r.bottomLeft() : r.topLeft());
        g.setColorAt(0, c);
        g.setColorAt(0.75, c);
        g.setColorAt(1, clear);
        p.fillRect(r, g);
    }
    if (text_.isEmpty()) return;
    QColor ink = preset.foreground();
    ink.setAlphaF(t);
    p.setPen(ink);
    QFont f = font();
    f.setPixelSize(atTop_ ? 18 : 15);
    f.setWeight(atTop_ ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    const int top = atTop_ ? 2 : 4;
    const int rowH = atTop_ ? kTopRow : kBottomRow - 8;
    p.drawText(QRectF(r.left() + 64, top, r.width() - 128, rowH), Qt::AlignCenter, text_);
}

MushafChromeOverlay::MushafChromeOverlay(QWidget* area, QObject* parent) : QObject(parent), area_(area) {
    reader_ = platform::tryFind<MushafController>();
    view_ = platform::tryFind<MushafViewController>();
    pages_ = platform::tryFind<MushafPageService>();
    tween_ = new platform::TweenRunner(this);

    top_ = new MushafChromeBar(true, area);
    bottom_ = new MushafChromeBar(false, area);
    const IconButton::ColorOf ink = [this](const ThemeData&) { return pagePreset(top_).foreground(); };

    // Opened for a target from elsewhere: back; keeping the place: nothing to go back to here.
    back_ = new IconButton(QStringLiteral("arrow-right"), 24, 44, ink, top_);
    back_->setObjectName(QStringLiteral("mushaf.chrome.back"));
    back_->setToolTip(QStringLiteral("رجوع"));
    connect(back_, &QAbstractButton::clicked, this, [this] { leave(); });
    auto* topRow = static_cast<QHBoxLayout*>(top_->layout());
    topRow->addWidget(back_);
    topRow->addStretch(1);

    leave_ = new IconButton(QStringLiteral("tavrel"), 24, 44, ink, bottom_);
    leave_->setObjectName(QStringLiteral("mushaf.chrome.leave"));
    leave_->setToolTip(QStringLiteral("العودة إلى Tavrel"));
    connect(leave_, &QAbstractButton::clicked, this, [this] { leave(); });
    auto* bottomRow = static_cast<QHBoxLayout*>(bottom_->layout());
    bottomRow->addStretch(1);
    bottomRow->addWidget(leave_);

    if (view_) {
        platform::observe(this, [this] {
            const bool flat = view_->chromeLayout() == MushafChromeLayout::flat;
            top_->setFlat(flat);
            bottom_->setFlat(flat);
        });
        platform::ever(view_->chromeVisible, this, [this] { follow(view_->chromeVisible.peek()); });
        const double t = view_->chromeVisible.peek() ? 1.0 : 0.0;
        top_->setShown(t);
        bottom_->setShown(t);
    }
    if (reader_) {
        platform::observe(this, [this] { back_->setVisible(!reader_->keepsPlace()); });
        platform::observe(this, [this] {
            auto labelling = refreshLabels(reader_->currentPage()());
            Q_UNUSED(labelling);
        });
    }
    place();
}

MushafChromeOverlay::~MushafChromeOverlay() { *alive_ = false; }

void MushafChromeOverlay::follow(bool visible) {
    const double to = visible ? 1.0 : 0.0;
    const double from = shown();
    if (AppTheme::instance().reduceMotion.peek() || from == to) {
        tween_->stop();
        top_->setShown(to);
        bottom_->setShown(to);
        place();
        return;
    }
    const qint64 ms = qint64(std::llround(kSlideMs * std::abs(to - from)));
    tween_->run({from, to, ms, platform::Curves::easeInOut}, [this](double t) {
        top_->setShown(t);
        bottom_->setShown(t);
        place();
    });
}

void MushafChromeOverlay::place() {
    const int w = area_->width();
    const int h = area_->height();
    const int topH = top_->rowHeight();
    const int bottomH = bottom_->rowHeight();
    const double hidden = 1.0 - shown();
    top_->setGeometry(0, -int(std::lround(hidden * 1.6 * topH)), w, topH);
    bottom_->setGeometry(0, h - bottomH + int(std::lround(hidden * 1.6 * bottomH)), w, bottomH);
    top_->raise();
    bottom_->raise();
}

QCoro::Task<> MushafChromeOverlay::refreshLabels(int page) {
    if (!pages_ || page == labelledPage_) co_return;
    labelledPage_ = page;
    bottom_->setText(QStringLiteral("صفحة ") + AppUtils::toArabicNumbers(page));
    const std::shared_ptr<bool> alive = alive_;
    if (!pages_->cachedChapters()) {
        auto loading = pages_->chapters();
        co_await loading;
        if (!*alive) co_return;
    }
    auto fetching = pages_->getPage(page);
    const PageRenderModelPtr model = co_await fetching;
    if (!*alive || labelledPage_ != page || !model) co_return;
    const auto& chapters = pages_->cachedChapters();
    if (chapters && model->surah >= 1 && model->surah <= chapters->size())
        top_->setText(QStringLiteral("سورة ") + (*chapters)[model->surah - 1].name);
    bottom_->setText(QStringLiteral("الجزء ") + AppUtils::toArabicNumbers(model->juz) + QStringLiteral(" · صفحة ") +
                     AppUtils::toArabicNumbers(page));
}

void MushafChromeOverlay::leave() {
    if (auto* nav = platform::Nav::tryInstance()) nav->pop();
}

}  // namespace app
