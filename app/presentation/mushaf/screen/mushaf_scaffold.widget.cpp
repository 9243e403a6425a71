/*
 * Keeps the reader body at full size and slides a drawer over it, with a translucent scrim between
 * the two. One progress value from 0 to 1 drives both the drawer's offset and the scrim's opacity:
 * opening and closing set the open flag first, then animate that value through a shared placement
 * routine. The drawer is built by a callback at opening, rebuilt while open if the inputs it was
 * built from differ, and deleted once the closing slide ends. The last scaffold constructed or
 * shown is kept in a guarded static pointer for callers outside the widget tree.
 */
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

QPointer<MushafScaffold>& mountedScaffold() {
    // A QPointer reads as null once its scaffold is destroyed, so the destructor has nothing to
    // clear.
    static QPointer<MushafScaffold> scaffold;
    return scaffold;
}

// The inputs a drawer is built from, as one comparable text.
QString drawerLookOf(const QWidget* w) {
    const auto* config = platform::tryFind<MushafColorConfigService>();
    const auto layout = MushafWorkspaceScope::maybeOf(w);
    // Dark, configuration version 3, wide and with the index panel shown gives "1 3 1 1"; a
    // difference in one field is enough for a rebuild.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(AppTheme::of(w).isDark()))
        .arg(config ? config->configVersion.peek() : 0)
        .arg(int(layout && layout->isWide))
        .arg(int(layout && layout->showIndexPanel));
}

QColor pageBackground(const QWidget* w) {
    if (auto* config = platform::tryFind<MushafColorConfigService>()) return config->pageTheme().preset.background();
    return AppTheme::of(w).colorScheme.surface;
}

}  // namespace

class MushafScaffold::Scrim : public QWidget {
public:
    explicit Scrim(MushafScaffold* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("mushaf.drawer.scrim"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = pageBackground(this);
        // Halfway through the slide the alpha is 0.55 × 0.5 = 0.275, so the scrim fades in step
        // with the drawer.
        c.setAlphaF(kScrimAlpha * owner_->progress_);
        p.fillRect(rect(), c);
    }
    // Accepting the press keeps it from travelling up to the scaffold; the drawer closes on the
    // release.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        owner_->closeDrawer();
    }

private:
    MushafScaffold* owner_;
};

MushafScaffold::MushafScaffold(QWidget* body, DrawerBuilder drawer, QWidget* parent)
    : QWidget(parent), body_(body), builder_(std::move(drawer)) {
    setObjectName(QStringLiteral("mushaf.scaffold"));
    body_->setParent(this);
    scrim_ = new Scrim(this);
    tween_ = new platform::TweenRunner(this);
    mountedScaffold() = this;
    onThemeChanged(this, [this] { refreshDrawer(); });
    if (auto* config = platform::tryFind<MushafColorConfigService>())
        platform::ever(config->configVersion, this, [this] { refreshDrawer(); });
}

MushafScaffold::~MushafScaffold() = default;

double MushafScaffold::drawerWidthFor(double screenWidth) {
    // The cap takes over at a width of about 465: 360 gives 309.6, while 500 gives 400 instead of
    // 430.
    return std::min(kDrawerShare * screenWidth, kDrawerMaxWidth);
}

MushafScaffold* MushafScaffold::mounted() { return mountedScaffold(); }

MushafScaffold* MushafScaffold::of(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget())
        if (auto* s = qobject_cast<MushafScaffold*>(const_cast<QWidget*>(at))) return s;
    return nullptr;
}

void MushafScaffold::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    mountedScaffold() = this;
}

void MushafScaffold::openDrawer() {
    if (open_) return;
    open_ = true;
    // Built afresh at each opening, so it shows the workspace and the look of now.
    rebuildDrawer();
    scrim_->show();
    // Puts the new drawer at the current progress before the first animation step; after a full
    // close that is just outside the edge.
    place();
    animateTo(1);
}

void MushafScaffold::refreshDrawer() {
    if (!open_ || !drawer_ || drawerLookOf(this) == drawerLook_) return;
    rebuildDrawer();
    place();
}

void MushafScaffold::rebuildDrawer() {
    // The old one (still sliding shut, or shown) is deleted later: the call may come from a
    // control inside it.
    if (drawer_) {
        drawer_->hide();
        drawer_->deleteLater();
    }
    drawer_ = builder_ ? builder_() : nullptr;
    drawerLook_ = drawerLookOf(this);
    if (drawer_) {
        drawer_->setParent(this);
        drawer_->show();
    }
}

void MushafScaffold::closeDrawer() {
    if (!open_) return;
    open_ = false;
    animateTo(0);
}

void MushafScaffold::animateTo(double target) {
    const auto finish = [this] {
        // Read when the slide ends, so the clean-up runs only after a close and the end of an
        // opening leaves the drawer alone.
        if (open_) return;
        scrim_->hide();
        if (drawer_) drawer_->deleteLater();
        drawer_ = nullptr;
        // The reader takes the keyboard back once the drawer is gone.
        if (QWidget* w = window(); w && !w->focusWidget()) setFocus();
    };
    if (AppTheme::instance().reduceMotion.peek() || progress_ == target) {
        tween_->stop();
        progress_ = target;
        place();
        finish();
        return;
    }
    // The time shrinks with the distance left: closing from 0.4 takes 250 × 0.4 = 100 ms.
    const qint64 ms = qint64(std::llround(kSlideMs * std::abs(target - progress_)));
    tween_->run({progress_, target, ms, platform::Curves::easeOutCubic},
                [this](double t) {
                    progress_ = t;
                    place();
                },
                finish);
}

void MushafScaffold::resizeEvent(QResizeEvent*) { place(); }

void MushafScaffold::place() {
    body_->setGeometry(rect());
    scrim_->setGeometry(rect());
    scrim_->raise();
    scrim_->update();
    if (!drawer_) return;
    const int w = int(std::lround(drawerWidthFor(width())));
    // At width 400 the drawer is 344 wide; at progress 0.25 the shift is 258, so x is -258 left to
    // right and 400 - 344 + 258 = 314 right to left.
    const int shift = int(std::lround((1 - progress_) * w));
    // The start edge: the right in right to left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? width() - w + shift : -shift;
    drawer_->setGeometry(x, 0, w, height());
    drawer_->raise();
}

void openMushafDrawer() {
    if (auto* s = MushafScaffold::mounted()) s->openDrawer();
}

}  // namespace app
