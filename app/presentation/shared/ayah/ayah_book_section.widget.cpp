/*
 * Builds the part of the verse sheet that shows a tafsir or i3rab book: a chip that opens the book
 * picker, zoom buttons, and the text of the selected book. The section keeps no book data of its
 * own; each build finds the preview controller by tag, reads its values and settles on one state,
 * from no controller through loading, error and no books to the text itself. Taps go back to that
 * controller rather than changing the widgets here. Callbacks hold the tag or a guarded pointer,
 * because the controller or the section may be gone by the time they run.
 */
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"

#include "app/data/models/downloads/download_section.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/shared/ayah/tafsir_book_picker.sheet.h"
#include "app/presentation/shared/ayah/ayah_sheet_controls.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {


namespace {

const char* const kDefaultChipLabel = "اختر كتاباً";
const char* const kNotInstalled = "هذا الكتاب غير محمّل على جهازك. نزّله أو اتصل بالإنترنت لقراءته.";
const char* const kImageBook =
    "صفحات هذا الكتاب مصوّرة ولا يمكن عرضها على هذا الجهاز. اختر كتابًا آخر من القائمة أعلاه.";
const char* const kDownloadBooks = "تنزيل الكتب للاستخدام دون اتصال";
const char* const kAyahBookSectionManageDownloads = "إدارة التنزيلات";
const char* const kOpenInReader = "افتح في المصحف";
// The service's notices name the tafsir books; the i3rab side lists books of the Quranic sciences.
const std::pair<const char*, const char*> kI3rabNoticeWords[] = {{"كتب تفسير", "كتب علوم القرآن"},
                                                                 {"تحميل التفسير", "تحميل الكتب"}};
constexpr int kHintGap = 8;
constexpr double kHintLineHeight = 1.6;
constexpr int kZoomButton = 34;
constexpr int kZoomIcon = 17;

// Escaped text in one paragraph: whatever the text holds is shown as text.
QString paragraphHtml(const QString& inner, double lineHeight) {
    // The factor becomes a whole percentage: 1.6 gives 160% and 1.9 gives 190%. The inner part is
    // inserted as markup, so the caller must have escaped it, and it goes in last so that a "%1"
    // inside it is not taken for a placeholder.
    return QStringLiteral("<div dir=\"rtl\" style=\"line-height:%1%; text-align:justify;\">%2</div>")
        .arg(int(lineHeight * 100))
        .arg(inner);
}

// The label starts without links or selection, which suits the hints; the book text turns
// selection on for itself afterwards. It has no parent until a layout takes it.
QLabel* richLabel(const QString& html) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    label->setText(html);
    return label;
}

// The chooser chip: a book icon, the label, a chevron pointing down.
class BookSelectorChip : public MushafLabelButton {
public:
    BookSelectorChip(GlassPalette spec, QString label, std::function<void()> onTap)
        : MushafLabelButton(std::move(spec), std::move(label), std::move(onTap)) {
        setObjectName(QStringLiteral("bookSelectorChip"));
        setFixedHeight(AyahBookSection::kChipHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, AyahBookSection::kChipHeight}; }
    QSize minimumSizeHint() const override { return {80, AyahBookSection::kChipHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = spec();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
        // inside the widget and its straight edges sharp.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = glass_paint::roundedPath(r, AyahBookSection::kChipRadius);
        p.fillPath(shape, s.chipFill());
        p.strokePath(shape, QPen(s.chipBorder(0.45), 1));
        paintWash(p, shape, s.accent);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        constexpr int icon = 16, pad = 12, gap = 8;
        // The book icon leads and the chevron trails, so they swap sides in a right-to-left
        // layout. At width 200 the icons start at 12 and 172 either way, and the label gets 36 to
        // 164. The label's room is the width less 72, which leaves 8 at the minimum hint of 80.
        const double bookX = rtl ? width() - pad - icon : pad;
        const double chevX = rtl ? pad : width() - pad - icon;
        glass_paint::drawIcon(p, QStringLiteral("book-open"), s.accent, QRectF(bookX, (height() - icon) / 2.0, icon, icon));
        glass_paint::drawIcon(p, QStringLiteral("chevron-down"), s.mutedText, QRectF(chevX, (height() - icon) / 2.0, icon, icon));
        const double left = rtl ? chevX + icon + gap : bookX + icon + gap;
        const double right = rtl ? bookX - gap : chevX - gap;
        glass_paint::drawLine(p, QRectF(left, 0, right - left, height()), label_, s.rowTitleStyle().withColor(s.accent),
                 Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
    }
};

// Zoom out, a thin divider, zoom in.
class ZoomControls : public QWidget, public MushafGlassElement {
public:
    ZoomControls(GlassPalette spec, std::function<void()> smaller, std::function<void()> larger)
        : QWidget(), MushafGlassElement(spec) {
        setObjectName(QStringLiteral("zoomControls"));
        auto* row = cardRow(this, {2, 2, 2, 2}, 0);
        // The palette was given to the base without a move because both buttons still need it
        // here.
        auto* out = new GlassIconButton(spec, QStringLiteral("zoom-out"), std::move(smaller), QStringLiteral("تصغير"),
                                        kZoomIcon, [](const GlassPalette& s) { return s.accent; });
        out->setObjectName(QStringLiteral("zoomOut"));
        auto* in = new GlassIconButton(spec, QStringLiteral("zoom-in"), std::move(larger), QStringLiteral("تكبير"),
                                       kZoomIcon, [](const GlassPalette& s) { return s.accent; });
        in->setObjectName(QStringLiteral("zoomIn"));
        // This widget only holds room; paintEvent draws the line itself at the middle of the
        // control, which falls in this gap as long as both buttons are equally wide.
        auto* divider = new QWidget;
        divider->setFixedSize(9, kZoomButton - 10);
        row->addWidget(out);
        row->addWidget(divider, 0, Qt::AlignVCenter);
        row->addWidget(in);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height turns the ends into half circles, whatever height the row
        // takes.
        p.fillPath(glass_paint::roundedPath(r, r.height() / 2), spec().controlFill);
        p.strokePath(glass_paint::roundedPath(r, r.height() / 2), QPen(spec().controlBorder, 1));
        p.setPen(QPen(spec().hairline, 1));
        p.drawLine(QPointF(width() / 2.0, 9), QPointF(width() / 2.0, height() - 9));
    }
};

}  // namespace

QWidget* ayahBookHint(const GlassPalette& spec, const QString& text) {
    TextStyle style = appTextTheme().bodySmall.withColor(spec.mutedText);
    // Both values are filled in by one call, so a "%1" or "%2" within the hint is left as it is.
    // The escaping has to happen here, since paragraphHtml inserts its argument as markup.
    QString html = QStringLiteral("<span style=\"%1\">%2</span>").arg(style.css(), text.toHtmlEscaped());
    QLabel* label = richLabel(paragraphHtml(html, kHintLineHeight));
    label->setObjectName(QStringLiteral("ayahBookHint"));
    // The label's own text is now HTML; the property keeps the plain wording readable from
    // outside.
    label->setProperty("hintText", text);
    label->setContentsMargins(0, kHintGap, 0, kHintGap);
    return label;
}

GlassPalette ayahBookPlainGlass(const QWidget* context) {
    const ThemeData& theme = AppTheme::of(context);
    return resolveMushafGlass(theme.isDark(), theme.colorScheme, true);
}

// Either sign is enough, so a text with no book record is still recognised by its first
// characters. That test looks at the very start and minds the case, which is why the text must
// come in trimmed.
bool isImageBookText(const std::optional<BookModel>& book, const QString& trimmedText) {
    return (book && book->pageType == QStringLiteral("SVG")) || trimmedText.startsWith(QLatin1String("<svg"));
}

// --- Text buttons -----------------------------------------------------------------------------

BookTextButton::BookTextButton(GlassPalette spec, QString icon, QString label, std::function<void()> onTap,
                               QWidget* parent)
    : MushafLabelButton(std::move(spec), std::move(label), std::move(onTap), parent), icon_(std::move(icon)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BookTextButton::sizeHint() const {
    // The 20 is the margin of 10 that paintEvent leaves beside the icon, counted for both ends.
    // The measured text width loses its fraction: 60.4 counts as 60.
    return {int(glass_paint::lineWidth(label_, spec().rowTitleStyle())) + kIcon + kGap + 20, kHeight};
}

void BookTextButton::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintWash(p, glass_paint::roundedPath(rect(), 10), s.accent);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon takes the leading side, and the label starts one gap beyond it, so both follow the
    // layout direction.
    const double iconX = rtl ? width() - 10 - kIcon : 10;
    glass_paint::drawIcon(p, icon_, s.accent, QRectF(iconX, (height() - kIcon) / 2.0, kIcon, kIcon));
    const QRectF text = rtl ? QRectF(0, 0, iconX - kGap, height()) : QRectF(iconX + kIcon + kGap, 0, width(), height());
    glass_paint::drawLine(p, text, label_, s.rowTitleStyle().withColor(s.accent), Qt::AlignVCenter | Qt::AlignLeading,
             layoutDirection());
}

// --- Content ----------------------------------------------------------------------------------

AyahBookContent::AyahBookContent(GlassPalette spec, std::optional<TafsirModel> entry, double fontSize,
                                 QString emptyText, std::function<void()> openInReader, QWidget* parent)
    : QWidget(parent), MushafGlassElement(spec) {
    setObjectName(QStringLiteral("ayahBookContent"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    // No entry, an entry without data and data of nothing but white space all end as an empty
    // string, and so share the hint below. Past that check, entry is known to hold a value.
    const QString text = entry ? entry->data.value_or(QString()).trimmed() : QString();
    if (text.isEmpty()) {
        state_ = QStringLiteral("empty");
        col->addWidget(ayahBookHint(spec, emptyText));
        return;
    }
    if (isImageBookText(entry->book, text)) {
        // Page images are never drawn: the markup is not ours to render.
        state_ = QStringLiteral("images");
        col->addWidget(ayahBookHint(spec, QString::fromUtf8(kImageBook)));
        // The button appears only when the owner gave a way to open the reader; otherwise the hint
        // stands alone.
        if (openInReader)
            col->addWidget(new BookTextButton(spec, QStringLiteral("book"), QString::fromUtf8(kOpenInReader), openInReader),
                           0, Qt::AlignLeading);
        return;
    }
    state_ = QStringLiteral("text");
    // The theme supplies the typeface settings, while the size comes from the caller's zoom and
    // the colour from the glass palette. Both must be set before the spans are built, because the
    // spans are made from this style.
    TextStyle style = AppTheme::of(this).appTextStyles.bookText;
    style.size = fontSize;
    style.color = spec.text;
    const QList<TextSpan> spans =
        AppUtils::buildFormattedDefinitionSpans(AppUtils::processText(text), style, spec.accent);
    // spansToHtml escapes every run: the book's text is shown as text, never as markup.
    text_ = richLabel(paragraphHtml(AppUtils::spansToHtml(spans), 1.9));
    text_->setObjectName(QStringLiteral("ayahBookText"));
    // Replaces the no-interaction setting of richLabel, so that the verse's commentary can be
    // selected with mouse or keyboard.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(text_);
}

// --- Section ----------------------------------------------------------------------------------

AyahBookSection::AyahBookSection(GlassPalette spec, QString controllerTag, QString bookType, QString pickerTitle,
                                 QString emptyText, std::function<void()> openInReader, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), tag_(std::move(controllerTag)), type_(std::move(bookType)),
      pickerTitle_(std::move(pickerTitle)), emptyText_(std::move(emptyText)), openInReader_(std::move(openInReader)) {
    setObjectName(QStringLiteral("ayahBookSection"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The layout makes the box a child of this section, so the box and its captured pointer end
    // with the section. Each build returns a whole new body, and what must last between builds
    // belongs in the fields or the controller.
    box_ = new platform::RebuildBox([this] { return build(); });
    l->addWidget(box_);
}

// There are two sides, and a type other than the tafsir one counts as i3rab. The selected book,
// the notice wording and the setter used by the picker all follow from this answer.
bool AyahBookSection::isTafsirSide() const { return type_ == QString::fromLatin1(AyahRootPreviewController::kTafsirType); }

QWidget* AyahBookSection::build() {
    // Cleared before the early returns, so the label is empty in each state that has no chip.
    chipLabel_.clear();
    auto* preview = platform::tryFind<AyahRootPreviewController>(tag_);
    auto* body = new QWidget;
    auto* col = cardColumn(body, {0, 0, 0, 0}, 0);
    if (!preview) {
        state_ = QStringLiteral("none");
        col->addWidget(ayahBookHint(spec_, emptyText_));
        return body;
    }
    const QList<TafsirModel>& all = preview->tafsirs.get();
    // The spinner is for a load with nothing to show yet. During a reload with books already
    // present, the build goes on and keeps them on screen.
    if (preview->isBooksLoading.get() && all.isEmpty()) {
        state_ = QStringLiteral("loading");
        col->addWidget(new GlassSpinner(spec_, kSpinnerBox));
        return body;
    }
    // Tested before the book lists, so an error hides books that were loaded earlier.
    if (const auto& error = preview->booksError.get()) {
        state_ = QStringLiteral("error");
        auto* label = new QLabel(*error);
        label->setObjectName(QStringLiteral("booksError"));
        // The message is shown literally, even if it contains something that looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Without AlignAbsolute, Qt would mirror the right alignment to the left in a
        // right-to-left layout.
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, AppTheme::of(this).colorScheme.error);
        label->setPalette(pal);
        col->addWidget(label);
        return body;
    }
    const QString notice = sideNotice(preview->offlineNotice.get());
    QPointer<AyahBookSection> self(this);
    // This asks about one side only: with three tafsir books and no i3rab book, the i3rab section
    // ends here although the full list is not empty. The notice then decides between the plain
    // empty hint and the offer to download.
    if (preview->booksOfType(type_).isEmpty()) {
        if (notice.isEmpty()) {
            state_ = QStringLiteral("none");
            col->addWidget(ayahBookHint(spec_, emptyText_));
            return body;
        }
        state_ = QStringLiteral("offlineNone");
        col->addWidget(ayahBookHint(spec_, notice));
        auto* download = new BookTextButton(spec_, QStringLiteral("download"), QString::fromUtf8(kDownloadBooks), [self] {
            if (self) self->openBooksDownloadManager();
        });
        download->setObjectName(QStringLiteral("downloadBooks"));
        col->addWidget(download, 0, Qt::AlignLeading);
        return body;
    }

    const std::optional<TafsirModel> selected = isTafsirSide() ? preview->selectedTafsirModel() : preview->selectedI3rabModel();
    const double fontSize = preview->tafsirFontSize.get();
    const std::optional<BookModel> book = selected ? selected->book : std::nullopt;
    // An empty name counts as a missing one. A book whose Arabic name is empty and whose other
    // name is "X" shows "X"; with neither, or with no book, the chip asks the user to choose.
    chipLabel_ = book && book->arabicName && !book->arabicName->isEmpty() ? *book->arabicName
                 : book && book->name && !book->name->isEmpty()           ? *book->name
                                                                          : QString::fromUtf8(kDefaultChipLabel);
    auto* row = new QHBoxLayout;
    row->setSpacing(kRowGap);
    row->addWidget(new BookSelectorChip(spec_, chipLabel_, [self] {
                       if (self) self->openPicker();
                   }),
                   1);
    // The zoom buttons look the controller up at each tap instead of keeping the preview pointer,
    // since it may have been removed meanwhile; a tap then does nothing.
    const QString tag = tag_;
    row->addWidget(new ZoomControls(
        spec_,
        [tag] {
            if (auto* c = platform::tryFind<AyahRootPreviewController>(tag)) c->decreaseTafsirFontSize();
        },
        [tag] {
            if (auto* c = platform::tryFind<AyahRootPreviewController>(tag)) c->increaseTafsirFontSize();
        }));
    col->addLayout(row);
    // Here there are books to read, so the notice is shown along with them instead of taking their
    // place.
    if (!notice.isEmpty()) {
        col->addSpacing(kRowGap);
        auto* manage = new BookTextButton(spec_, QStringLiteral("download"), QString::fromUtf8(kAyahBookSectionManageDownloads), [self] {
            if (self) self->openBooksDownloadManager();
        });
        manage->setObjectName(QStringLiteral("manageDownloads"));
        col->addWidget(new WipBadgeWidget(notice, {manage}));
    }
    col->addSpacing(kHairlineGap);
    col->addWidget(mushafHairline());
    col->addSpacing(kHairlineGap);
    // A selected book can still be unreadable on this device, so the controller is asked by id, or
    // with nullopt when nothing is selected. If it agrees without a selection, the content widget
    // gets no entry and shows the empty hint.
    if (preview->isBookAvailable(selected ? AyahRootPreviewController::bookIdOf(*selected) : std::nullopt)) {
        state_ = QStringLiteral("content");
        col->addWidget(new AyahBookContent(spec_, selected, fontSize, emptyText_, openInReader_));
    } else {
        state_ = QStringLiteral("unavailable");
        col->addWidget(ayahBookHint(spec_, QString::fromUtf8(kNotInstalled)));
    }
    return body;
}

QString AyahBookSection::sideNotice(const QString& notice) const {
    // Trimming makes a notice of white space empty, which build() treats as no notice. On the
    // i3rab side the word pairs are then replaced in order, each working on the result of the one
    // before; the tafsir side keeps the wording.
    QString text = notice.trimmed();
    if (!isTafsirSide())
        for (const auto& [from, to] : kI3rabNoticeWords) text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return text;
}

void AyahBookSection::openPicker() {
    auto* preview = platform::tryFind<AyahRootPreviewController>(tag_);
    if (!preview) return;
    // The tag and the side are copied for the callbacks, which then work without the section: a
    // book can still be picked if the section has been rebuilt or destroyed while the picker is
    // open.
    const QString tag = tag_;
    const bool tafsir = isTafsirSide();
    const std::optional<QString> slug = tafsir ? preview->selectedTafsirSlug.peek() : preview->selectedI3rabSlug.peek();
    QPointer<AyahBookSection> self(this);
    showTafsirBookPicker(
        preview->booksOfType(type_),
        [tag](std::optional<qint64> id) {
            // A controller that has gone makes each book count as unavailable.
            auto* c = platform::tryFind<AyahRootPreviewController>(tag);
            return c && c->isBookAvailable(id);
        },
        sideNotice(preview->offlineNotice.peek()),
        [self] {
            if (self) self->openBooksDownloadManager();
        },
        [tag, tafsir](const QString& picked) {
            // The side was fixed when the picker opened, so the choice goes to the matching
            // selection of whichever controller now holds the tag.
            auto* c = platform::tryFind<AyahRootPreviewController>(tag);
            if (!c) return;
            if (tafsir) c->selectTafsirBook(picked);
            else c->selectI3rabBook(picked);
        },
        type_, slug.value_or(QString()), pickerTitle_);
}

QCoro::Task<> AyahBookSection::openBooksDownloadManager() {
    // Copied before the first suspension. The section may be destroyed while the download manager
    // is open, so nothing after that point may touch a member.
    const QString tag = tag_;
    // If navigation or the route is absent, this step is skipped and the books are still reloaded
    // below.
    if (auto* nav = platform::Nav::tryInstance(); nav && nav->hasRoute(QStringLiteral("/download-manager/section"))) {
        QCoro::Task<QVariant> shown =
            nav->push(QStringLiteral("/download-manager/section"), QVariant::fromValue(DownloadSection::books));
        co_await std::move(shown);
    }
    // Books installed meanwhile become readable at once.
    if (auto* preview = platform::tryFind<AyahRootPreviewController>(tag)) {
        // The handle stays in scope until the reload has finished, to hold the controller through
        // the suspension. The controller is looked up only after the manager closes, because one
        // found earlier might not have lasted.
        auto keep = preview->keepAlive();
        QCoro::Task<> reload = preview->reloadBooks();
        co_await std::move(reload);
    }
}

}  // namespace app
