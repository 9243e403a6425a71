/*
 * Draws the root held by one preview controller inside a RebuildBox. The constructor only stores
 * the palette, the tag and the button makers; build does the rest, looking the controller up again
 * on each call and returning a fresh widget for the state it finds. Each outcome also writes
 * state_, so state() matches the widget last built. Only the outcome with a root makes the head,
 * the word buttons and the blocks below them.
 */
#include "app/presentation/ayah_actions/widgets/root_quick_preview.widget.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/shared/ayah/ayah_sheet_controls.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/presentation/shared/roots/root_detail_blocks.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/roots/root_stats.widget.h"
#include "platform/registry/registry.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

namespace {

const char* const kNoData = "لا يوجد بيانات لهذا الجذر";
const char* const kCoreMeaning = "المعنى المحوري";

QWidget* plainText(const QString& text, const TextStyle& style, const QColor& color, const char* name) {
    auto* t = new InkText(text, style, [color](const ThemeData&) { return color; });
    t->setObjectName(QString::fromLatin1(name));
    t->setWrap(true);
    // AlignAbsolute keeps the text on the right; without it Qt mirrors AlignRight to the left in a
    // right to left layout.
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    return t;
}

}  // namespace

RootQuickPreviewBody::RootQuickPreviewBody(GlassPalette spec, QString controllerTag, ButtonMaker previous,
                                           ButtonMaker next, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), tag_(std::move(controllerTag)), previous_(std::move(previous)),
      next_(std::move(next)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    box_ = new platform::RebuildBox([this] { return build(); });
    l->addWidget(box_);
}

QWidget* RootQuickPreviewBody::build() {
    auto* preview = platform::tryFind<AyahRootPreviewController>(tag_);
    const ThemeData& theme = AppTheme::of(this);
    if (!preview) {
        state_ = QStringLiteral("empty");
        return plainText(QString::fromUtf8(kNoData), spec_.rowTitleStyle(), theme.colorScheme.outline, "rootNoData");
    }
    // The order of the tests decides what wins: while loading, the spinner is shown even if an
    // older error or root is still held, and an error in turn hides a root.
    if (preview->isLoading.get()) {
        state_ = QStringLiteral("loading");
        return new GlassSpinner(spec_, kSpinnerBox);
    }
    if (const auto& error = preview->error.get()) {
        state_ = QStringLiteral("error");
        return plainText(*error, spec_.rowTitleStyle(), theme.colorScheme.error, "rootError");
    }
    const std::optional<RootSearchResult> root = preview->root.get();
    if (!root) {
        state_ = QStringLiteral("empty");
        return plainText(QString::fromUtf8(kNoData), spec_.rowTitleStyle(), theme.colorScheme.outline, "rootNoData");
    }
    state_ = QStringLiteral("root");
    // The spread letters, the wider spacing and the add to group option are for the root category
    // alone; other categories show the plain name.
    const bool isRoot = root->category == WordCategory::root;

    auto* body = new QWidget;
    auto* col = cardColumn(body, {0, 0, 0, 0}, 0);

    // The head: the name, its letters spread for a root, and the meanings under it.
    auto* head = new QWidget;
    auto* headCol = cardColumn(head, {0, 0, 0, 0}, kHeadGap);
    RootNameWidget::Options name;
    name.text = root->root;
    name.textAlign = Qt::AlignCenter;
    name.showAddToGroup = isRoot;
    name.spacedLetters = isRoot;
    name.balanced = true;
    if (isRoot) name.letterSpacing = kNameLetterSpacing;
    name.style = appTextTheme().headlineMedium.withWeight(700);
    // The colour is copied out of spec_ so that the name's callback does not refer back to this
    // widget.
    const QColor accent = spec_.accent;
    name.color = [accent](const ThemeData&) { return accent; };
    headCol->addWidget(new RootNameWidget(name));
    // Without meanings the wrap is left out, so the head gets no empty row and no extra gap under
    // the name.
    if (!root->semanticMeanings.isEmpty()) {
        auto* wrap = new QWidget;
        wrap->setObjectName(QStringLiteral("rootMeaningChips"));
        auto* flow = new FlowLayout(wrap, kChipsGap, kChipsGap, Qt::AlignHCenter);
        for (const QString& meaning : root->semanticMeanings) {
            AppChip::Options chip;
            chip.label = meaning;
            flow->addWidget(new AppChip(chip));
        }
        headCol->addWidget(wrap);
    }
    // The makers run on each build because a widget has one parent, and the earlier buttons went
    // into the earlier body.
    QWidget* previous = previous_ ? previous_() : nullptr;
    QWidget* next = next_ ? next_() : nullptr;
    if (previous || next) {
        // The buttons stand as tall as the head: previous first (the right in right to left).
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        if (previous) row->addWidget(previous);
        // The stretch of 1 gives the head all the width that the buttons leave.
        row->addWidget(head, 1);
        if (next) row->addWidget(next);
        col->addLayout(row);
    } else {
        col->addWidget(head);
    }
    col->addSpacing(kBlockGap);
    col->addWidget(new RootDetailStatsRow(root));
    col->addSpacing(kBlockGap);
    col->addWidget(new RootDetailSectionHeader(QString::fromUtf8(kCoreMeaning)));
    auto* lisan = new RootDetailInfoBlock(root->lisan, kLisanSize);
    lisan->setObjectName(QStringLiteral("rootCoreMeaning"));
    col->addWidget(lisan);
    return body;
}

}  // namespace app
