/*
 * Builds the top block of a root's page from one optional result. Every change that matters goes
 * through rebuild(), which drops the old body and creates a new one, so the widgets handed out by
 * the accessors hold only until the next rebuild. The two static helpers find the controller in
 * the registry each time they run and cope with its absence.
 */
#include "app/presentation/roots/widgets/root_header.widget.h"

#include "app/data/models/roots/root_search_card.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/roots/divine_attributes_notice.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/roots/widgets/root_actions_flow.h"
#include "app/presentation/roots/widgets/root_actions_fan.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/roots/root_stats.widget.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

// An absent index and one outside 1 to 4 both give no label, and rebuild() then adds no chip: 3
// gives "اشتقاق غريب", 0 or 5 gives nothing.
std::optional<QString> difficultyLabel(const std::optional<qint64>& index) {
    if (!index) return std::nullopt;
    switch (*index) {
    case 1: return QStringLiteral("معروفة");
    case 2: return QStringLiteral("معروفة جزئيًا");
    case 3: return QStringLiteral("اشتقاق غريب");
    case 4: return QStringLiteral("غير مألوفة");
    default: return std::nullopt;
    }
}

// Only the outer column is made here; the body appears with the first setter that rebuilds.
RootDetailsHeader::RootDetailsHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootDetailsHeader"));
    column_ = cardColumn(this, {0, 0, 0, 0}, 0);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

QString RootDetailsHeader::controllerSourceTitle() {
    auto* c = platform::Registry::instance().tryFind<RootsController>();
    if (!c) return {};
    return c->availableTafsirs().value(c->selectedTafsir.peek());
}

// Sign-in is checked first, so a signed-out user gets the dialog even when no controller is
// registered. Signed in without a controller, nothing happens.
void RootDetailsHeader::extractOrAskToSignIn() {
    if (!AuthState::isLoggedIn().peek()) {
        showAuthRequiredDialog(QStringLiteral("يجب تسجيل الدخول لاستخدام وظيفة الاستخراج"));
        return;
    }
    if (auto* c = platform::Registry::instance().tryFind<RootsController>()) c->extractRoot();
}

// Unlike the two layout setters, this rebuilds even for an equal result. An empty one still builds
// the name widget, but without text, fan or chips.
void RootDetailsHeader::setResult(const std::optional<RootSearchResult>& result) {
    result_ = result;
    rebuild();
}

// The chips take this flag in their constructors, so a change needs new chips; an unchanged value
// returns early to spare the rebuild.
void RootDetailsHeader::setInPane(bool inPane) {
    if (inPane_ == inPane) return;
    inPane_ = inPane;
    rebuild();
}

void RootDetailsHeader::setStatsCapped(bool capped) {
    if (statsCapped_ == capped) return;
    statsCapped_ = capped;
    rebuild();
}

QList<RootMeaningGlassChip*> RootDetailsHeader::meaningChips() const { return chips_; }

int RootDetailsHeader::heightForWidth(int w) const { return column_->heightForWidth(w); }

void RootDetailsHeader::rebuild() {
    // The old body is hidden at once so that it does not show beside the new one, but deleted
    // later, so a handler still running in one of its widgets is not left on a destroyed object.
    if (body_) {
        column_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // These point into the body being dropped. Most parts are built conditionally, so clearing
    // them all makes the accessors return null for a part the new result lacks.
    name_ = nullptr;
    fan_ = nullptr;
    chips_.clear();
    notice_ = nullptr;
    difficulty_ = nullptr;
    stats_ = nullptr;
    auto* body = new QWidget;
    body_ = body;
    auto* col = cardColumn(body, {0, 0, 0, 0}, 0);

    const RootSearchResult* r = result_ ? &*result_ : nullptr;
    const bool isRoot = !r || r->category == WordCategory::root;
    RootNameWidget::Options o;
    o.text = r ? r->root : std::nullopt;
    o.textAlign = Qt::AlignCenter;
    // No result counts as a root for the letter spacing but not for the group button: without a
    // result spacing is on and the button off, with a root both are on, with another category both
    // are off.
    o.showAddToGroup = r == nullptr ? false : isRoot;
    o.spacedLetters = isRoot;
    o.balanced = true;
    o.letterSpacing = 3;
    o.style = appTextTheme().displaySmall.withWeight(700);
    o.glow = [](const ThemeData& t) {
        QColor c = t.colorScheme.primary;
        c.setAlphaF(t.isDark() ? 0.55f : 0.35f);
        return c;
    };
    if (r) {
        // The title function is copied into the fan's actions here, and setSourceTitle() does not
        // rebuild, so a title set later applies from the next rebuild.
        auto title = sourceTitle_ ? sourceTitle_ : [] { return controllerSourceTitle(); };
        fan_ = new RootActionsFan(rootFanActions(this, *r, title, [] { extractOrAskToSignIn(); }), this);
        o.fan = fan_;
    }
    name_ = new RootNameWidget(o);
    col->addWidget(name_);

    const bool notice = carriesDivineAttributesNotice(r);
    // The notice alone is enough to open the chip row, even when the root has no meanings.
    const bool chips = r && (!r->semanticMeanings.isEmpty() || notice);
    if (chips) {
        col->addSpacing(14);
        auto* wrap = new QWidget;
        wrap->setObjectName(QStringLiteral("rootMeaningChips"));
        auto* flow = new FlowLayout(wrap, 7, 7, Qt::AlignHCenter);
        for (const QString& m : r->semanticMeanings) {
            auto* chip = new RootMeaningGlassChip(m, inPane_);
            chips_.append(chip);
            flow->addWidget(chip);
        }
        if (notice) {
            notice_ = new DivineAttributesNoticeChip(inPane_);
            flow->addWidget(notice_);
        }
        col->addWidget(wrap);
    }
    if (r) {
        if (const auto label = difficultyLabel(r->difficultyIndex)) {
            // The gap is 10 below a chip row and 14 when the chip comes straight after the name.
            col->addSpacing(chips ? 10 : 14);
            difficulty_ = new RootMeaningGlassChip(*label, inPane_);
            difficulty_->setObjectName(QStringLiteral("rootDifficultyChip"));
            col->addWidget(difficulty_, 0, Qt::AlignHCenter);
        }
    }
    if (!rootHeaderStats(result_).isEmpty()) {
        col->addSpacing(16);
        stats_ = new RootStatsTilesRow(result_);
        markCoachTarget(stats_, RootCoachKeys::statisticKey);
        // When capped the row is centred, so a 900 wide header leaves at least 170 free on each
        // side; the empty alignment lets it fill the width.
        if (statsCapped_) stats_->setMaximumWidth(kStatsCap);
        col->addWidget(stats_, 0, statsCapped_ ? Qt::AlignHCenter : Qt::Alignment());
    }
    // The body joins the column only once complete, and the parent layout is then told that the
    // size may have changed.
    column_->addWidget(body);
    updateGeometry();
}

}  // namespace app
