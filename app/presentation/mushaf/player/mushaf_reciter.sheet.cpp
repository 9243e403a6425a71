/*
 * Builds the sheet where a reciter is searched, chosen or opened in the downloads. The constructor
 * lays out a fixed head over a scrolled list and listens to the audio service; a new query,
 * recitation list or selected reciter leads to rebuild(), which empties the list column and fills
 * it again from wordRows() and verseRows(). The rows call back into choose() and openDownloads(),
 * and both close the sheet. The lookups at the end walk that same column by widget type and object
 * name, so they depend on the names rebuild() gives.
 */
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/models/audio/mp3quran_reciters.model.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The sheet
constexpr MushafPlayerSheetHeight kHeight{0.72, 0.45, 0.9};
// No bottom padding here: the list's own column carries the bottom inset, so the list reaches down
// to the sheet's edge.
constexpr QMargins kMushafReciterSheetPadding{16, 10, 16, 0};
constexpr int kMushafReciterTitleGap = 10;
constexpr int kSearchGap = 12;
constexpr int kListBottomExtra = 16;
// The list
constexpr int kMushafReciterSectionGap = 18;
constexpr int kSectionTitleGap = 6;
// A row
constexpr int kMushafReciterRowHeight = 52;
constexpr int kMushafReciterRowPadding = 10;
constexpr double kNameSize = 15;
constexpr int kCheckDisc = 20;
constexpr int kCheckIcon = 12;
constexpr int kCheckGap = 8;
constexpr int kDownloadBox = 36;
constexpr int kDownloadIcon = 18;
constexpr double kDownloadAlpha = 0.75;
constexpr double kMushafReciterRowRadius = 12;
// Nothing found
constexpr int kNoMatchesTop = 48;
constexpr int kNoMatchesIcon = 30;

constexpr const char kNoMatches[] = "لا يوجد قارئ بهذا الاسم";
constexpr const char kDownloadsMissing[] = "تنزيل السور غير متاح في هذا الإصدار";
constexpr const char kWordTimedMissing[] = "قرّاء التحديد بالكلمة غير متاحين في هذه النسخة";

// Haptics have no native side on the desktop: the selection click is kept as a call.
void mushafReciterSelectionHaptic() {}

// Query and names both pass through this before they are compared, so spellings that fold to the
// same text match, whatever their letter case.
QString needleOf(const QString& text) { return normalizeArabicRoot(text).toLower(); }

// The small download button at the end of a row.
class DownloadButton : public MushafGlassButton {
public:
    DownloadButton(GlassPalette spec, std::function<void()> onTap) : MushafGlassButton(std::move(spec), std::move(onTap)) {
        setToolTip(QStringLiteral("تنزيل السور للاستماع دون اتصال"));
        setAccessibleName(toolTip());
        setFixedSize(kDownloadBox, kDownloadBox);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        // Inset by 2 on each side, which leaves a circle 32 wide in the 36 box.
        circle.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        paintWash(p, circle, spec().accent);
        glass_paint::drawIcon(p, QStringLiteral("download"), withAlpha(spec().accent, kDownloadAlpha),
                              QRectF((width() - kDownloadIcon) / 2.0, (height() - kDownloadIcon) / 2.0, kDownloadIcon,
                                     kDownloadIcon));
    }
};

class ReciterRow : public MushafGlassButton {
public:
    ReciterRow(GlassPalette spec, QString name, bool selected, std::function<void()> onTap,
               std::function<void()> onDownload)
        : MushafGlassButton(spec, std::move(onTap)), name_(std::move(name)), selected_(selected) {
        setFixedHeight(kMushafReciterRowHeight);
        setAccessibleName(name_);
        setCheckable(false);
        // The base was given a copy of spec and not a moved one, because it is needed again here.
        download_ = new DownloadButton(spec, std::move(onDownload));
        // As a child it lies over the row and takes the presses within its own box, and the row
        // owns it.
        download_->setParent(this);
    }
    QAbstractButton* download() const { return download_; }
    bool selected() const { return selected_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Half the row's padding from the end edge: x is 5 right to left, and 400 - 5 - 36 = 359
        // in a row 400 wide left to right. Vertically (52 - 36) / 2 leaves 8 above and below.
        const int x = rtl ? kMushafReciterRowPadding / 2 : width() - kMushafReciterRowPadding / 2 - kDownloadBox;
        download_->move(x, (height() - kDownloadBox) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = spec();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The 2 taken off the top and bottom keep the washes of neighbouring rows apart.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), kMushafReciterRowRadius, kMushafReciterRowRadius);
        paintWash(p, shape, s.text);
        const TextStyle style = s.rowTitleStyle().withSize(kNameSize).withWeight(selected_ ? 800 : 600).withColor(
            selected_ ? s.accent : s.text);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // What the name may fill once both paddings, the download box and, on the selected row,
        // the check are set aside: 400 wide gives 400 - 20 - 36 = 344, or 316 with the check's 28.
        const double room = width() - 2.0 * kMushafReciterRowPadding - kDownloadBox - (selected_ ? kCheckGap + kCheckDisc : 0);
        // A short name keeps its measured width, so the check can stand right after it; a long one
        // is cut to the room, which leaves the check its place before the download button.
        const double nameW = std::min(room, glass_paint::lineWidth(name_, style) + 1);
        // Mirrors a span measured from the start edge: 10 in and 100 wide lands at x 290 in a 400
        // wide row right to left, and at 10 left to right.
        const auto fromStart = [&](double from, double w) { return QRectF(rtl ? width() - from - w : from, 0, w, height()); };
        glass_paint::drawLine(p, fromStart(kMushafReciterRowPadding, nameW), name_, style, Qt::AlignVCenter | Qt::AlignLeading);
        if (!selected_) return;
        // The span is as high as the row, so (52 - 20) / 2 = 16 comes off its top and bottom to
        // leave a square of 20.
        const QRectF disc = fromStart(kMushafReciterRowPadding + nameW + kCheckGap, kCheckDisc).adjusted(0, (height() - kCheckDisc) / 2.0, 0,
                                                                                           -(height() - kCheckDisc) / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(s.accent);
        p.drawEllipse(disc);
        glass_paint::drawIcon(p, QStringLiteral("check"), s.onAccent,
                              QRectF(disc.center().x() - kCheckIcon / 2.0, disc.center().y() - kCheckIcon / 2.0, kCheckIcon,
                                     kCheckIcon));
    }

private:
    QString name_;
    bool selected_;
    DownloadButton* download_;
};

// "لا يوجد قارئ بهذا الاسم" under a search-warning icon.
class NoMatches : public QWidget, public MushafGlassElement {
public:
    explicit NoMatches(GlassPalette spec) : MushafGlassElement(spec) {
        setObjectName(QStringLiteral("mushaf.reciter.none"));
        auto* column = new QVBoxLayout(this);
        // The icon is painted and not laid out, so the margin keeps its place: 48 + 30 + 10 puts
        // the label 88 down, 10 below the icon.
        column->setContentsMargins(0, kNoMatchesTop + kNoMatchesIcon + 10, 0, 0);
        column->addWidget(new MushafMiniLabel(spec, QString::fromUtf8(kNoMatches)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        glass_paint::drawIcon(p, QStringLiteral("search-x"), spec().mutedText,
                              QRectF((width() - kNoMatchesIcon) / 2.0, kNoMatchesTop, kNoMatchesIcon, kNoMatchesIcon));
    }
    // The icon's colour is read from spec() at each paint, so a repaint is enough.
    void specChanged() override { update(); }
};

}  // namespace

// Opens nothing without the audio service; otherwise it finishes when the sheet's own task does.
QCoro::Task<> MushafReciterSheet::show() {
    if (!platform::tryFind<MushafAudioService>()) co_return;
    auto shown = showMushafPlayerSheet(QStringLiteral("/mushaf-reciter"), kHeight, [] { return new MushafReciterSheet; });
    co_await std::move(shown);
}

// Finds the query anywhere in the name. A query that folds to nothing matches every name, which is
// how the unfiltered list comes about.
bool MushafReciterSheet::matches(const QString& query, const QString& name) {
    const QString needle = needleOf(query);
    return needle.isEmpty() || needleOf(name).contains(needle);
}

MushafReciterSheet::MushafReciterSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.reciter"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    audio_ = platform::tryFind<MushafAudioService>();
    // Without a parent the sheet is not yet in a window that could give it a look, so the context
    // stands in.
    const GlassPalette spec = mushafGlass(parent ? parent : mushafPlayerSheetContext());

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = cardColumn(content, kMushafReciterSheetPadding, 0);
    column->addWidget(new MushafGrabber(spec), 0, Qt::AlignHCenter);
    column->addSpacing(kMushafReciterTitleGap);
    column->addWidget(new MushafSheetTitle(spec, QStringLiteral("القارئ")));
    column->addSpacing(kSearchGap);
    search_ = new MushafSearchField(
        spec, QStringLiteral("ابحث عن قارئ"), [this](const QString& text) { setQuery(text); },
        [this] {
            search_->setText(QString());
            // Works whether or not setText already reported the change, since setQuery returns at
            // once for a query it already has.
            setQuery(QString());
        },
        false);
    search_->setObjectName(QStringLiteral("mushaf.reciter.search"));
    column->addWidget(search_);
    column->addSpacing(kSearchGap);

    auto* sheetBody = new MushafSheetScrollBody;
    list_ = sheetBody;
    // The inset belongs to the scrolled column, so the last row can be scrolled clear of the
    // window's bottom edge.
    listColumn_ = cardColumn(list_, {0, 0, 0, int(mushafSheetBottomInset(this)) + kListBottomExtra}, 0);
    auto* scroll = sheetBody->intoScrollArea();
    scroll->setObjectName(QStringLiteral("mushaf.reciter.list"));
    // The stretch gives the list all the height the head leaves, so the title and the search field
    // stay put while it scrolls.
    column->addWidget(scroll, 1);

    // Must come before the first rebuild(), which reads its colours from the shell.
    shell_ = MushafSheetShell::fill(this, spec, content, MushafCorners::top(MushafSheetShell::kSheetRadius));

    if (audio_) {
        // The recitations fill the word section and the selected reciter moves the check, so
        // either one calls for new rows.
        platform::ever(audio_->recitations, this, [this] { rebuild(); });
        platform::ever(audio_->selectedReciter, this, [this] { rebuild(); });
        // A list that failed to load earlier gets another chance while the sheet is open.
        platform::detach(audio_->loadRecitations());
    }
    // Fills the list at once instead of waiting for a change. It also runs without the service,
    // when only the verse section has rows.
    rebuild();
}

MushafReciterSheet::~MushafReciterSheet() = default;

void MushafReciterSheet::setQuery(const QString& query) {
    // An unchanged query returns here, which saves the rebuild and keeps the present row widgets.
    if (query == query_) return;
    query_ = query;
    search_->setShowClear(!query_.isEmpty());
    rebuild();
}

// Rows for the recitations the service holds at this moment, in its order; none before they are
// loaded or without the service.
QList<MushafReciterSheet::Row> MushafReciterSheet::wordRows() const {
    QList<Row> rows;
    if (!audio_) return rows;
    for (const Recitation& r : audio_->recitations.peek())
        if (matches(query_, r.name)) rows.append({r.name, ReciterRef::qf(r.id)});
    return rows;
}

QList<MushafReciterSheet::Row> MushafReciterSheet::verseRows() const {
    QList<Row> rows;
    const QString needle = needleOf(query_);
    const ReciterRef whole = ReciterRef::mp3quran();
    const QString wholeName = audio_ ? audio_->displayNameOf(whole).value_or(QString()) : QString();
    // The service's name for this reciter wins, with the first entry of the built-in list as the
    // fallback. If both are empty, the row passes only an empty query.
    const QString name = wholeName.isEmpty() && !mp3QuranReciters().isEmpty() ? mp3QuranReciters().first().name : wholeName;
    if (matches(query_, name)) rows.append({name, whole});
    // The id is searched too, lower-cased like the needle, so a query typed in the id's letters
    // finds a reciter whose name does not contain it.
    for (const EveryayahReciter& r : everyayahReciters())
        if (matches(query_, r.name) || r.id.toLower().contains(needle)) rows.append({r.name, r.ref()});
    return rows;
}

// Replaces every widget in the list, so a row pointer taken earlier must not be kept across a
// call.
void MushafReciterSheet::rebuild() {
    const GlassPalette spec = shell_->spec();
    clearLayout(listColumn_);  // a tapped row may still be in its click
    // Stays empty without the service or a selection; an empty optional equals no reference, so no
    // row is checked.
    const std::optional<ReciterRef> current = audio_ ? audio_->selectedReciter.peek() : std::nullopt;
    const auto section = [&](const QString& icon, const QString& title, const QList<Row>& rows) {
        auto* heading = new MushafSectionTitle(spec, icon, title);
        heading->setObjectName(QStringLiteral("mushaf.reciter.section"));
        heading->setAccessibleName(title);
        listColumn_->addWidget(heading);
        listColumn_->addSpacing(kSectionTitleGap);
        for (int i = 0; i < rows.size(); ++i) {
            // A copy, because the button's callbacks outlive the lists made in this call.
            const Row row = rows[i];
            // Lines go between rows only: three rows get two.
            if (i > 0) listColumn_->addWidget(mushafHairline());
            auto* button = new ReciterRow(spec, row.name, current == row.ref, [this, ref = row.ref] { choose(ref); },
                                          [this, row] { openDownloads(row); });
            // The encoded reference is the key by which rowFor() finds the row again.
            button->setObjectName(QStringLiteral("mushaf.reciter.row:") + row.ref.encode());
            button->download()->setObjectName(QStringLiteral("mushaf.reciter.download:") + row.ref.encode());
            listColumn_->addWidget(button);
        }
    };
    const QList<Row> word = wordRows();
    const QList<Row> verse = verseRows();
    // A build without the service's credentials cannot reach those reciters: said, not left out.
    const bool wordTimedMissing = audio_ && !audio_->qfAvailable();
    // Unavailable reciters bring up the heading even with no rows, so that the notice below has a
    // section to stand in.
    if (!word.isEmpty() || wordTimedMissing) {
        section(QStringLiteral("text-cursor"), QStringLiteral("تحديد بالكلمة"), word);
        if (wordTimedMissing) {
            auto* missing = new MushafMiniLabel(spec, QString::fromUtf8(kWordTimedMissing));
            missing->setObjectName(QStringLiteral("mushaf.reciter.unavailable"));
            listColumn_->addWidget(missing);
        }
        // The gap separates two sections, so it is left out when no verse section follows.
        if (!verse.isEmpty()) listColumn_->addSpacing(kMushafReciterSectionGap);
    }
    if (!verse.isEmpty()) section(QStringLiteral("text-quote"), QStringLiteral("تحديد بالآية"), verse);
    // Looks at the rows alone, so it can appear below the notice for the unavailable reciters.
    if (word.isEmpty() && verse.isEmpty()) listColumn_->addWidget(new NoMatches(spec));
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    listColumn_->addStretch(1);
}

void MushafReciterSheet::choose(const ReciterRef& ref) {
    mushafReciterSelectionHaptic();
    if (audio_) {
        // Started but not awaited: the sheet closes without waiting for the change to finish.
        // Without the service a tap just closes it.
        platform::detach(audio_->changeReciter(ref));
    }
    closeMushafPlayerSheet(this);
}

void MushafReciterSheet::openDownloads(const Row& row) {
    mushafReciterSelectionHaptic();
    // Closed before the route is looked up, so the sheet goes away in each case below, also when
    // only the message is shown.
    closeMushafPlayerSheet(this);
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    const QString route = QString::fromLatin1(kDownloadsRoute);
    if (!nav->hasRoute(route)) {
        // The download manager is not part of every build: say so rather than do nothing.
        GetSnackbars::shortSnackbar(QString::fromUtf8(kDownloadsMissing));
        return;
    }
    // The reciter travels in its encoded form. The subtitle key is passed along with an invalid
    // QVariant, so it is present but carries no value.
    platform::detach(nav->push(route, QVariantMap{{QStringLiteral("reciter"), row.ref.encode()},
                                                {QStringLiteral("name"), row.name},
                                                {QStringLiteral("subtitle"), QVariant()}}));
}

QList<QAbstractButton*> MushafReciterSheet::rows() const {
    QList<QAbstractButton*> out;
    // Spacings and the closing stretch have no widget; the cast passes their null through, and
    // headings and hairlines fail it, so only reciter rows remain, in the order shown.
    for (int i = 0; i < listColumn_->count(); ++i)
        if (auto* row = dynamic_cast<ReciterRow*>(listColumn_->itemAt(i)->widget())) out << row;
    return out;
}

// Returns null for a reciter the current query filters out, as only rows now in the list are
// searched.
QAbstractButton* MushafReciterSheet::rowFor(const ReciterRef& ref) const {
    for (QAbstractButton* row : rows())
        if (row->objectName() == QStringLiteral("mushaf.reciter.row:") + ref.encode()) return row;
    return nullptr;
}

QAbstractButton* MushafReciterSheet::downloadButtonFor(const ReciterRef& ref) const {
    // A null from rowFor() stays null through the cast, so a reciter not listed gives no button.
    auto* row = dynamic_cast<ReciterRow*>(rowFor(ref));
    return row ? row->download() : nullptr;
}

bool MushafReciterSheet::showsNoMatches() const {
    for (int i = 0; i < listColumn_->count(); ++i)
        if (dynamic_cast<NoMatches*>(listColumn_->itemAt(i)->widget())) return true;
    return false;
}

// Read from the accessible names, where rebuild() puts each title. Only sections now shown are
// listed, top to bottom.
QStringList MushafReciterSheet::sectionTitles() const {
    QStringList out;
    for (int i = 0; i < listColumn_->count(); ++i)
        if (auto* w = listColumn_->itemAt(i)->widget(); w && w->objectName() == QLatin1String("mushaf.reciter.section"))
            out << w->accessibleName();
    return out;
}

}  // namespace app
