/*
 * Lays out a root's name with an optional control beside it, and a glass chip that can act as a
 * button. The name's constructor decides once which slots the row needs; trailingSlot() builds the
 * control, and also a throwaway copy when a balanced row must know its width. The chip sends
 * mouse, keyboard and assistive activation to one callback, and without that callback it is a
 * plain label.
 */
#include "app/presentation/shared/roots/root_name.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "platform/accessibility/semantics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

namespace app {

namespace {

// The twin's width opposite a fan is fixed, not measured: the fan is a single widget that can't be
// built twice, and trailingSlot(false) would give the size of the plus button instead.
constexpr int kFanTwinWidth = 52;
constexpr int kTrailingGap = 4;

}  // namespace

QString RootNameWidget::shownText(const std::optional<QString>& text, bool spacedLetters) {
    const QString trimmed = text.value_or(QString()).trimmed();
    // Text made only of spaces is kept as it is, while a missing value becomes an empty string.
    // Otherwise the trimmed form is shown, and letters are split last so that outer spaces are
    // never spread.
    const QString shown = trimmed.isEmpty() ? text.value_or(QString()) : trimmed;
    return spacedLetters ? AppUtils::splitRootLetters(shown) : shown;
}

RootNameWidget::RootNameWidget(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    // Set before any trailingSlot() call, because it decides whether an add button is wanted and
    // is the root that button passes on.
    trimmed_ = options_.text.value_or(QString()).trimmed();
    TextStyle style = options_.style.value_or(appTextTheme().displaySmall);
    auto color = options_.color ? options_.color : [](const ThemeData& t) { return t.colorScheme.primary; };
    name_ = new InkText(shownText(options_.text, options_.spacedLetters), style, color);
    name_->setObjectName(QStringLiteral("rootName"));
    name_->setShrinkToFit(true);
    name_->setAlignment(options_.textAlign | Qt::AlignVCenter);
    if (options_.letterSpacing) name_->setLetterSpacing(*options_.letterSpacing);
    if (options_.glow) name_->setGlow(options_.glow, 9);

    auto* row = cardRow(this, {0, 0, 0, 0}, 0);
    // A fan gets its slot even when the name is empty; the add button needs a non-blank root. A
    // bare row has no twin and no stretches, even when balanced is set, so the name's own
    // alignment places it.
    const bool bare = !options_.fan && (!options_.showAddToGroup || trimmed_.isEmpty());
    if (bare) {
        row->addWidget(name_);
        return;
    }
    const bool centred = options_.balanced || (options_.textAlign & Qt::AlignHCenter);
    // With this stretch and the one at the end, the content sits in the middle; without it the
    // closing stretch pushes the name to the leading side. A twin as wide as the trailing slot
    // then keeps the name itself centred, not the name plus its button.
    if (centred) row->addStretch(1);
    if (options_.balanced) {
        if (options_.fan) {
            twin_ = new QWidget;
            twin_->setFixedSize(kFanTwinWidth, 1);
        } else {
            // The trailing slot's size, drawn as nothing and taking no taps.
            QWidget* copy = trailingSlot(false);
            // The size can be read although the copy was never shown, since trailingSlot() fixes
            // it. The copy is built non-interactive so that addButton_ never points into a deleted
            // widget.
            const QSize size = copy->size();
            delete copy;
            twin_ = new QWidget;
            twin_->setFixedSize(size);
        }
        twin_->setObjectName(QStringLiteral("rootNameTwin"));
        twin_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(twin_);
    }
    row->addWidget(name_, 0);
    trailing_ = trailingSlot(true);
    row->addWidget(trailing_);
    row->addStretch(1);
}

QWidget* RootNameWidget::trailingSlot(bool interactive) {
    auto* slot = new QWidget;
    auto* row = cardRow(slot, {kTrailingGap, 0, 0, 0}, 0);
    // The fan goes into the interactive slot alone and takes precedence over the add button.
    if (options_.fan && interactive) {
        row->addWidget(options_.fan);
    } else {
        auto* button = new IconButton(QStringLiteral("circle-dashed-plus"), 22, 40, IconButton::variantInk);
        button->setToolTip(QStringLiteral("إضافة إلى مجموعة"));
        button->setAccessibleName(QStringLiteral("إضافة إلى مجموعة"));
        button->setEnabled(interactive);
        if (interactive) {
            addButton_ = button;
            // The handler captures its own copy of the root, so it needs nothing from options_ at
            // click time.
            const QString root = trimmed_;
            connect(button, &QAbstractButton::clicked, this, [root] { openAddRootToGroup(root, false); });
        }
        row->addWidget(button);
    }
    // Freezes the slot at its natural size, gap included, so the row can't stretch or squeeze it
    // and a measured twin matches it.
    slot->setFixedSize(slot->sizeHint());
    return slot;
}

// --- meaning chip ------------------------------------------------------------------------------

GlassPill::Style RootMeaningGlassChip::chipStyle(bool inPane) {
    GlassPill::Style s;
    s.radius = 99;
    s.padding = QMargins(12, 5, 12, 5);
    s.blurSigma = 5;
    // In a pane the blur is switched off and the other style values stay the same.
    s.blur = !inPane;
    s.stillBackdrop = true;  // a chip sits still on its card or header
    s.borderWidth = 0.5;
    s.shadowBlur = 10;
    return s;
}

static QWidget* chipBody(const QString& text, QWidget* icon, RootMeaningGlassChip::ColorOf color) {
    auto* body = new QWidget;
    auto* row = cardRow(body, {0, 0, 0, 0}, 5);
    // Without an icon nothing is added, so no empty gap precedes the text. The colour function
    // applies to the label; an icon brings its own.
    if (icon) row->addWidget(icon);
    TextStyle style = appTextTheme().labelMedium.withSize(12.5).withWeight(600);
    auto ink = color ? color : [](const ThemeData& t) {
        QColor c = t.colorScheme.onSurfaceVariant;
        c.setAlphaF(0.85f);
        return c;
    };
    auto* label = new InkText(text, style, ink);
    label->setObjectName(QStringLiteral("chipText"));
    row->addWidget(label);
    return body;
}

// The base class is initialised before the members, so chipBody() reads text before it is moved
// into text_.
RootMeaningGlassChip::RootMeaningGlassChip(QString text, bool inPane, QWidget* icon, ColorOf color,
                                           std::function<void()> onTap, QWidget* parent)
    : GlassPill(chipBody(text, icon, color), chipStyle(inPane), parent), text_(std::move(text)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("rootMeaningChip"));
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip without a callback takes no focus and declares no button, so keyboard and assistive
    // users don't land on something that does nothing.
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        platform::declareSemantics(this, platform::Semantics::button([this] {
            if (onTap_) onTap_();
        }));
    }
}

void RootMeaningGlassChip::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the chip cancels the tap. A handled release isn't passed to the base
    // class.
    if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        onTap_();
        return;
    }
    GlassPill::mouseReleaseEvent(e);
}

void RootMeaningGlassChip::keyPressEvent(QKeyEvent* e) {
    // Enter on the main block, Enter on the keypad and Space all activate the chip; other keys,
    // and all keys on a chip without a callback, go to the base class.
    if (onTap_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        onTap_();
        return;
    }
    GlassPill::keyPressEvent(e);
}

}  // namespace app
