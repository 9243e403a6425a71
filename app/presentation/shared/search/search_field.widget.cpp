/*
 * Draws the search bar and runs the life of the suggestion view it opens over the window. Opening
 * splits the controller's text: the first word is set aside in prefix_ and the rest becomes the
 * query the view edits, and closing joins the two again. The controller is the shared state: the
 * bar's label follows its text, the view edits it, and its open and close requests end in openView
 * and closeView. A choice made in the view returns through choose, which closes the view before it
 * tells the owner.
 */
#include "app/presentation/shared/search/search_field.widget.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/search/search_suggestions.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace app {

namespace {
// The bar
constexpr int kMinBarHeight = 40;
constexpr int kBarRadius = 4;
constexpr int kBarInset = 10;
constexpr int kBarGap = 8;
constexpr int kIconSize = 20;
constexpr int kSeparatorHeight = 22;
// The view on windows from 600 wide
constexpr int kBoundedFrom = 600;
constexpr int kViewMinWidth = 360;
constexpr int kViewMaxWidth = 720;
constexpr double kViewHeightFactor = 0.7;
constexpr int kViewMinHeight = 240;

// The "الفهرس" shortcut: the index icon in the primary colour and its label.
class IndexShortcut : public QWidget {
public:
    explicit IndexShortcut(std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("searchField.index"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString::fromUtf8("الفهرس"));
        auto* row = cardRow(this, {4, 0, 4, 0}, 4);
        auto* icon = new AppIcon(QStringLiteral("index"), 18, [](const ThemeData& t) { return t.colorScheme.primary; });
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        auto* label = new QLabel(QString::fromUtf8("الفهرس"));
        label->setFont(AppTheme::of(this).textTheme.labelLarge.font());
        setTextTone(label, TextTone::primary);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
    }

protected:
    // The icon and label let the mouse through, so the release lands here. This override leaves
    // the event accepted, which keeps the bar beneath from opening its view on the same click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

class ThinSeparator : public QWidget {
public:
    ThinSeparator() {
        setFixedSize(1, kSeparatorHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::of(this).colorScheme.outlineVariant);
    }
};
}  // namespace

void SearchTextController::setText(const QString& text) {
    // The view's input and this text update each other. Stopping on an equal value ends that loop
    // and spares the listeners a repeated search.
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
}

// controller_ is read from options_, not from the moved argument, so options_ has to stay declared
// before it.
SearchField::SearchField(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)), controller_(options_.controller) {
    setObjectName(QStringLiteral("searchField"));
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::IBeamCursor);
    setMinimumHeight(kMinBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = cardRow(this, {kBarInset, 0, kBarInset / 2, 0}, kBarGap);
    // The icon's callback gets its own copy of the tint function and so never reaches back into
    // the field.
    auto tint = options_.color;
    auto* magnifier = new AppIcon(QStringLiteral("search"), kIconSize, [tint](const ThemeData& t) {
        if (tint) return tint(t);
        return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
    });
    magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(magnifier);
    // No hint text: the bar shows only what was typed or chosen.
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("searchField.text"));
    text_->setFont(AppTheme::of(this).textTheme.bodyLarge.font());
    setTextTone(text_, TextTone::onSurface);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    text_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(text_, 1);
    clear_ = new IconButton(QStringLiteral("x"), 16, 32);
    clear_->setObjectName(QStringLiteral("searchField.clear"));
    clear_->setToolTip(QString::fromUtf8("مسح"));
    clear_->setVisible(options_.showClear);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        if (options_.onClear) options_.onClear();
    });
    row->addWidget(clear_);
    if (options_.isMain) {
        row->addWidget(new ThinSeparator);
        row->addWidget(new IndexShortcut([this] { openIndex(); }));
    }
    if (controller_) {
        connect(controller_, &SearchTextController::textChanged, this, [this] { refreshText(); });
        connect(controller_, &SearchTextController::openRequested, this, [this] { openView(); });
        connect(controller_, &SearchTextController::closeRequested, this, [this] { closeView(); });
    }
    refreshText();
    onThemeChanged(this);
}

// The view is a child of the window or of the navigation layer, not of the field, so it must be
// deleted here. The guarded pointer is already empty when that parent went first.
SearchField::~SearchField() {
    if (view_) delete view_.data();
    if (controller_) controller_->setOpen(false);
}

bool SearchField::isViewOpen() const { return bool(view_); }
SearchSuggestionsView* SearchField::view() const { return view_.data(); }

void SearchField::setShowClear(bool show) {
    options_.showClear = show;
    clear_->setVisible(show);
}

void SearchField::refreshText() {
    text_->setText(controller_ ? controller_->text() : QString());
}

QSize SearchField::sizeHint() const { return {360, std::max(kMinBarHeight, QWidget::sizeHint().height())}; }
QSize SearchField::minimumSizeHint() const { return {120, kMinBarHeight}; }

void SearchField::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The main form is transparent and borderless, so that it blends into the top bar it sits in.
    if (options_.isMain) return;
    p.setBrush(theme.colorScheme.surface);
    p.setPen(QPen(theme.colorScheme.outline, 1));
    p.drawRoundedRect(box, kBarRadius, kBarRadius);
}

void SearchField::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) openView();
}

// Example: in a 1000 by 800 window, a bar 300 wide at x 600, y 20 is widened to the minimum of
// 360. Its right edge is at 900, so the view starts at x 540. It is 560 high (0.7 of 800) and
// keeps y 20.
QRect SearchField::viewGeometry(QSize window, QRect bar) {
    if (window.width() < kBoundedFrom) return QRect(QPoint(0, 0), window);
    const int minW = std::min(window.width(), kViewMinWidth);
    const int w = std::clamp(bar.width(), minW, std::min(kViewMaxWidth, window.width()));
    const int maxH = int(window.height() * kViewHeightFactor);
    const int minH = std::min(maxH, kViewMinHeight);
    // Right to left: the view keeps the bar's right edge, moved in when it would leave the window.
    const int x = std::clamp(bar.right() + 1 - w, 0, window.width() - w);
    // A bar low in the window pushes the view up until its full height fits: with a height of 560
    // in 800, y goes no further than 240.
    const int y = std::clamp(bar.top(), 0, std::max(0, window.height() - maxH));
    return QRect(x, y, w, std::max(minH, maxH));
}

void SearchField::openView() {
    if (view_) return;
    SearchTextController* c = controller_;
    if (c) {
        // The split comes before the view is made, because the view's constructor copies the
        // controller's text into its input. "a bc d" gives the prefix "a" and the query "bc d".
        // With fewer than two words both start empty.
        const QStringList words = c->text().trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.size() < 2) {
            prefix_.clear();
            c->setText(QString());
        } else {
            prefix_ = words.first();
            c->setText(words.mid(1).join(QLatin1Char(' ')));
        }
        c->setOpen(true);
    }
    QWidget* layer = nullptr;
    platform::Nav* nav = platform::Nav::tryInstance();
    QWidget* navRoot = nav ? nav->overlayContext() : nullptr;
    // The navigation layer is used only if it is this window or holds this field. Otherwise the
    // view goes straight onto the field's own window, where it must be shown by hand.
    if (navRoot && (navRoot == window() || navRoot->isAncestorOf(this))) {
        view_ = new SearchSuggestionsView(this, navRoot);
        nav->insertOverlay(view_, true);
    } else {
        layer = window();
        view_ = new SearchSuggestionsView(this, layer);
        view_->show();
    }
    view_->placePanel();
    view_->raise();
    view_->input()->setFocus(Qt::PopupFocusReason);
}

void SearchField::closeView() {
    if (!view_) return;
    SearchSuggestionsView* view = view_;
    // Cleared first, so that a second call made while closing stops at the guard above. The view
    // is deleted later because the call often comes from one of its own event handlers.
    view_ = nullptr;
    view->hide();
    view->deleteLater();
    if (SearchTextController* c = controller_) {
        // The view lives on until the event loop deletes it. Without this cut, putting the prefix
        // back would make it start another search.
        QObject::disconnect(c, nullptr, view, nullptr);
        const QString trimmed = c->text().trimmed();
        // Prefix "a" and typed text " bcd " give "a bcd". prefix_ itself keeps its value until the
        // next opening, so savedPrefix still answers inside onSelected.
        c->setText(prefix_.isEmpty() ? trimmed : prefix_ + QLatin1Char(' ') + trimmed);
        c->setOpen(false);
    }
}

void SearchField::choose(const QString& root, WordCategory category) {
    closeView();
    clearFocus();
    if (QWidget* w = window()->focusWidget()) w->clearFocus();
    if (options_.onSelected) options_.onSelected(root, category);
}

void SearchField::openIndex() {
    if (options_.onIndex) options_.onIndex();
    Track::rootIndexOpened(QStringLiteral("search_field"));
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

}  // namespace app
