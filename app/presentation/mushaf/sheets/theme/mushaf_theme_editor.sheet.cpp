/*
 * Builds the sheet that creates or changes a custom theme, and carries out its saving and
 * deletion. Colour and header style edits replace draft_ at once, and syncDraft then pushes the
 * draft to the preview, the rows and the pills, so those controls follow the draft and are not its
 * source. The name is the exception: it stays in the text field until save() reads it. Edits reach
 * the colour service only through save(), so cancelling just drops the draft. The coroutines can
 * outlive the sheet, so they hold a QPointer to it and test that after waiting.
 */
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_editor.sheet.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_preview.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace app {

namespace {

// The frame
constexpr QMargins kSheetPadding{16, 10, 16, 0};
constexpr int kGrabberGap = 10;
constexpr int kBottomExtra = 20;
// Sections
constexpr int kPreviewGap = 14;
constexpr int kSectionGap = 16;
constexpr int kTitleGap = 8;
constexpr QMargins kCardPadding{12, 6, 12, 6};
constexpr QMargins kFieldCardPadding{12, 12, 12, 12};
constexpr int kPillGap = 8;
// The delete row: the app theme's error colour, the same in both themes.
constexpr quint32 kDeleteTint = 0xFFFF3D00;

// The pills appear in this order, and a style needs an entry here to be offered.
const MushafSurahHeaderStyle kHeaderStyles[] = {MushafSurahHeaderStyle::ornateBand, MushafSurahHeaderStyle::doubleRule,
                                                MushafSurahHeaderStyle::minimalFlourish};

using platform::detach;

}  // namespace

// The first free number from 2 upwards is appended. With "A" and "A 2" taken, "A" becomes "A 3"; a
// free name comes back unchanged. The loop ends because the set of taken names is finite.
QString MushafThemeEditorSheet::freeName(const MushafColorConfigService& colors, const QString& name) {
    QSet<QString> taken;
    for (const auto& t : colors.customThemes()) taken.insert(t.preset.nameAr);
    if (!taken.contains(name)) return name;
    for (int n = 2;; ++n) {
        const QString candidate = name + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate)) return candidate;
    }
}

QCoro::Task<> MushafThemeEditorSheet::showForNew(MushafThemePreset preset, std::optional<QString> nameAr) {
    auto* colors = platform::tryFind<MushafColorConfigService>();
    if (!colors) co_return;
    // The draft is only a value at this point; the service stores it when save() calls
    // createCustomTheme.
    MushafCustomTheme draft = MushafColorConfigService::draftFromPreset(preset, nameAr);
    draft.preset.nameAr = freeName(*colors, draft.preset.nameAr);
    auto shown = showMushafPlayerSheet(QString::fromLatin1(kRouteName), kHeight,
                                       [draft] { return new MushafThemeEditorSheet(draft, true); });
    co_await std::move(shown);
}

// Completes when the sheet closes and passes on the value its route closed with.
QCoro::Task<QVariant> MushafThemeEditorSheet::showForExisting(MushafCustomTheme theme) {
    auto shown = showMushafPlayerSheet(QString::fromLatin1(kRouteName), kHeight,
                                       [theme] { return new MushafThemeEditorSheet(theme, false); });
    QVariant result = co_await std::move(shown);
    co_return result;
}

// The colour service may be missing; the sheet still opens then, and save() returns without doing
// anything.
MushafThemeEditorSheet::MushafThemeEditorSheet(MushafCustomTheme theme, bool isNew, QWidget* parent)
    : QWidget(parent), colors_(platform::tryFind<MushafColorConfigService>()), draft_(std::move(theme)), isNew_(isNew) {
    setObjectName(QStringLiteral("mushaf.themeEditor"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    // The factories above create the sheet without a parent, so the palette then comes from the
    // host's context widget.
    const GlassPalette spec = mushafGlass(parent ? parent : mushafPlayerSheetContext());

    auto* sheetBody = new MushafSheetScrollBody;
    inner_ = sheetBody;
    QVBoxLayout* column = sheetBody->column(kSheetPadding, kBottomExtra);
    column->addWidget(new MushafGrabber(spec), 0, Qt::AlignHCenter);
    column->addSpacing(kGrabberGap);
    cancel_ = new MushafSheetAction(spec, QString::fromUtf8("إلغاء"), false, false, std::nullopt,
                                    [this] { closeMushafPlayerSheet(this); });
    // A tap callback cannot wait, so the coroutine is started detached, here as well as for
    // picking a colour and deleting.
    save_ = new MushafSheetAction(spec, QString::fromUtf8("حفظ"), true, false, std::nullopt, [this] { detach(save()); });
    save_->setObjectName(QStringLiteral("mushaf.themeEditor.save"));
    column->addWidget(new MushafSheetTitle(spec, isNew_ ? QString::fromUtf8("سمة جديدة") : QString::fromUtf8("تعديل السمة"),
                                           cancel_, save_));
    column->addSpacing(kPreviewGap);
    preview_ = new MushafThemePreviewPage(spec, draft_.preset);
    column->addWidget(preview_);

    // Each call appends a gap, a title and a card to the column, so the order of the calls is the
    // order on screen.
    const auto section = [&](const QString& icon, const QString& title, QWidget* content, QMargins padding) {
        column->addSpacing(kSectionGap);
        column->addWidget(new MushafSectionTitle(spec, icon, title));
        column->addSpacing(kTitleGap);
        column->addWidget(new MushafGlassCard(spec, content, padding));
    };

    name_ = new MushafGlassTextField(spec, draft_.preset.nameAr, QString::fromUtf8("مثال: سمتي الليلية"));
    name_->setObjectName(QStringLiteral("mushaf.themeEditor.name"));
    section(QStringLiteral("pencil"), QString::fromUtf8("اسم السمة"), name_, kFieldCardPadding);

    auto* slotList = new QWidget;
    auto* slotColumn = cardColumn(slotList, {0, 0, 0, 0}, 0);
    // The index serves as the slot's value and as the row's key, and syncDraft later uses that key
    // to index the draft's colours. The three must keep matching.
    for (int i = 0; i < kMushafThemeSlotCount; ++i) {
        const auto slot = MushafThemeColorSlot(i);
        // Lines go between rows only, so none stands above the first.
        if (i) slotColumn->addWidget(mushafHairline());
        auto* row = new MushafColorSlotRow(spec, slot, draft_.preset.color(slot), [this, slot] { detach(pickColor(slot)); });
        rows_.insert(i, row);
        slotColumn->addWidget(row);
    }
    section(QStringLiteral("palette"), QString::fromUtf8("ألوان السمة"), slotList, kCardPadding);

    auto* pills = new QWidget;
    auto* pillRow = cardRow(pills, {0, 0, 0, 0}, kPillGap);
    for (const MushafSurahHeaderStyle style : kHeaderStyles) {
        auto* pill = new MushafChoicePill(spec, mushafSurahHeaderStyleLabel(style), style == draft_.preset.headerStyle,
                                          [this, style] { setHeaderStyle(style); });
        // Keyed by the style's integer value, which syncDraft casts back to find the selected
        // pill.
        pills_.insert(int(style), pill);
        pillRow->addWidget(pill);
    }
    // Takes up the spare width, so the pills stay together at the start side, the right in this
    // layout.
    pillRow->addStretch(1);
    section(QStringLiteral("layout-template"), QString::fromUtf8("إطار السورة"), pills, kFieldCardPadding);

    // A new theme is not stored yet, so there is nothing to delete and the row is left out.
    if (!isNew_) {
        column->addSpacing(kSectionGap);
        auto* remove = new MushafNavRow(spec, QString::fromUtf8("حذف السمة"), {}, QStringLiteral("trash-2"),
                                        QColor::fromRgba(kDeleteTint), false, [this] { detach(deleteTheme()); });
        remove->setObjectName(QStringLiteral("mushaf.themeEditor.delete"));
        delete_ = remove;
        column->addWidget(new MushafGlassCard(spec, remove, kCardPadding));
    }
    column->addStretch(1);

    // Wrapped only after the column is complete; the shell then gets the scroll area with just the
    // top corners rounded.
    auto* scroll = sheetBody->intoScrollArea();
    shell_ = MushafSheetShell::fill(this, spec, scroll, MushafCorners::top(MushafSheetShell::kSheetRadius));
}

MushafThemeEditorSheet::~MushafThemeEditorSheet() = default;

QLineEdit* MushafThemeEditorSheet::nameField() const { return name_->lineEdit(); }

QSize MushafThemeEditorSheet::sizeHint() const { return inner_->sizeHint(); }

// Refreshes everything from draft_ and not just the part that changed. Call it after each
// replacement of draft_, or the controls show old values.
void MushafThemeEditorSheet::syncDraft() {
    preview_->setPreset(draft_.preset);
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) it.value()->setColor(draft_.preset.colors[it.key()]);
    for (auto it = pills_.cbegin(); it != pills_.cend(); ++it)
        it.value()->setSelected(MushafSurahHeaderStyle(it.key()) == draft_.preset.headerStyle);
}

// The empty first argument leaves the colours as they are; only the header style is replaced.
void MushafThemeEditorSheet::setHeaderStyle(MushafSurahHeaderStyle style) {
    draft_ = draft_.copyWith({}, style);
    syncDraft();
}

// The map names a single slot, and the other slots keep their colours.
void MushafThemeEditorSheet::setColor(MushafThemeColorSlot slot, const QColor& color) {
    draft_ = draft_.copyWith({{slot, color}});
    syncDraft();
}

QCoro::Task<> MushafThemeEditorSheet::pickColor(MushafThemeColorSlot slot) {
    // The picker can stay open after this sheet has been closed, so the result is applied through
    // the guarded pointer.
    QPointer<MushafThemeEditorSheet> self = this;
    auto picking = pickMushafColor(draft_.preset.color(slot), mushafThemeSlotLabel(slot));
    const std::optional<QColor> chosen = co_await std::move(picking);
    // A dismissed picker gives no colour and leaves the draft untouched.
    if (self && chosen) self->setColor(slot, *chosen);
}

QCoro::Task<> MushafThemeEditorSheet::save() {
    // Ignores a second tap while a save is still waiting, which would otherwise create the theme
    // twice.
    if (busy_) co_return;
    // Trimmed before the test, so a name made only of spaces is refused and the sheet stays open.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        GetSnackbars::shortSnackbar(QString::fromUtf8("اكتب اسماً للسمة"));
        co_return;
    }
    // The service pointer and the flag below are copied to locals because members cannot be read
    // once the sheet is destroyed, while the remaining service calls still have to run.
    MushafColorConfigService* colors = colors_;
    if (!colors) co_return;
    // Set only after the checks above, so a refused name does not lock the button.
    busy_ = true;
    QPointer<MushafThemeEditorSheet> self = this;
    const bool isNew = isNew_;
    // A snapshot with the typed name; edits made while the save is waiting do not get into it.
    const MushafCustomTheme theme = draft_.copyWith({}, {}, name);
    try {
        if (isNew) {
            auto creating = colors->createCustomTheme(theme);
            co_await std::move(creating);
        } else {
            auto updating = colors->updateCustomTheme(theme);
            co_await std::move(updating);
        }
        // The saved theme is seen as designed: no override of the user's stays over it.
        if (colors->ayahEndingsOverride()) {
            // Called without a value to clear the override. This comes after the theme is stored,
            // so a failed store leaves the user's overrides in place.
            auto clearing = colors->setAyahEndingsOverride();
            co_await std::move(clearing);
        }
        if (colors->headerStyleOverride()) {
            auto clearing = colors->setHeaderStyleOverride();
            co_await std::move(clearing);
        }
    } catch (...) {
        // Unlocks the sheet for another try, then lets the failure go on to whoever runs the
        // coroutine.
        if (self) self->busy_ = false;
        throw;
    }
    // If the sheet went away during the wait, the theme is stored all the same, but there is
    // nothing to close and no message is shown.
    if (!self) co_return;
    busy_ = false;
    // From here on only the local flag is read, so the message does not depend on the closed
    // sheet.
    closeMushafPlayerSheet(this);
    GetSnackbars::shortSnackbar(isNew ? QString::fromUtf8("تم حفظ السمة") : QString::fromUtf8("تم تحديث السمة"));
}

QCoro::Task<> MushafThemeEditorSheet::deleteTheme() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    QPointer<MushafThemeEditorSheet> self = this;
    // Read before the question is asked, so the editor is later closed by its own route and not by
    // its position in the stack.
    const quint64 route = nav->routeOf(this).id;
    // Asks with draft_, which still carries the name the sheet opened with; text typed in the
    // field since then does not show in the question.
    auto asking = confirmMushafCustomThemeDeletion(MushafGlassElement::nearestSpec(preview_), draft_);
    const bool deleted = co_await std::move(asking);
    // By now the theme has already been deleted by the confirmation; what follows only closes this
    // editor. A route id of zero, or a removal that fails, falls back to popping the top route.
    if (!deleted || !self) co_return;
    // Only the editor closes: whatever stands above or below it stays.
    if (!route || !nav->removeRoute(route)) nav->pop();
}

}  // namespace app
