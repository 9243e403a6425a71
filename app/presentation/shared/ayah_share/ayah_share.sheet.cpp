/*
 * Builds the share sheet for a verse, a root or both, and runs its exports as image, video or
 * text. The constructor picks the tab, builds the widgets once and then starts detached tasks that
 * read the stored style and reciter and look up surah names. User choices and finished lookups
 * change the state fields and then call refresh(), which copies that state onto the widgets and
 * ends by sizing the preview. Verse posters come into being in refresh() once the surah is
 * resolved, and image and video export of a verse wait for that. Coroutines that touch the sheet
 * after a wait hold a QPointer to it, because it may be closed meanwhile.
 */
#include "app/presentation/shared/ayah_share/ayah_share.sheet.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/ayah_share/ayah_share_card.h"
#include "app/presentation/shared/ayah_share/ayah_share_reciter.sheet.h"
#include "app/presentation/shared/ayah_share/root_share_card.h"
#include "app/presentation/shared/ayah_share/share_segmented.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/shared/glass/content_height_scroll.widget.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// Layout
constexpr double kAyahShareMaxHeightFactor = 0.92;
// previewWidthFor subtracts fixed chrome amounts instead of measuring the rows, so a change to
// these gaps does not reach the preview's size by itself.
constexpr int kGapHeader = 16, kGapTabs = 14, kGapPreview = 20, kGapReciter = 16, kGapButtons = 20;
// Preview
constexpr int kPreviewRadius = 14;
// Thumbnails
constexpr int kThumbWidth = 48, kThumbHeight = 85, kThumbGap = 6, kThumbLabelSize = 11;
// Reciter row and buttons
constexpr int kReciterRowHeight = 48, kButtonHeight = 52, kButtonGap = 12;
constexpr double kLongVideoSecs = 90;

// These hold UTF-8 bytes and are turned into text with QString::fromUtf8; fromLatin1, used for the
// ASCII icon names, would garble the Arabic.
const char* const kImageFailed = "تعذّرت مشاركة الصورة، حاول مرة أخرى";
const char* const kVideoFailed = "تعذّر تجهيز الفيديو، حاول مرة أخرى";
const char* const kCopied = "تم النسخ إلى الحافظة";

// One style thumbnail: a framed miniature of the poster with its label under it.
class StyleThumb : public PaintedButton {
public:
    // The fixed height is the frame, the gap and 28 pixels for the label: 85 + 6 + 28 = 119. The
    // label wraps at 11 pixels, so that strip has room for about two lines.
    StyleThumb(QString label, QWidget* parent) : PaintedButton(label, parent) {
        setCheckable(true);
        setFixedHeight(kThumbHeight + kThumbGap + 2 * 14);
        setMinimumWidth(kThumbWidth);
    }
    // Takes ownership of the poster and deletes the one before it, so a caller must not keep a
    // pointer to an earlier poster. Null is accepted and brings back the plain filled frame that
    // paintEvent draws.
    void setPoster(QWidget* poster) {
        delete poster_;
        poster_ = poster;
        if (poster_) {
            poster_->setParent(this);
            // The poster covers most of the button, so without this it would take the clicks meant
            // for the thumb.
            poster_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Qt hides a widget when its parent changes, so the poster has to be shown again
            // explicitly.
            poster_->show();
        }
        placePoster();
    }
    QWidget* poster() const { return poster_; }
    // The frame is centred across the button and sits at its top. In a button 60 wide it starts at
    // x = (60 - 48) / 2 = 6. Both the painting and the poster's placement read it from here, so
    // they stay aligned.
    QRect box() const { return QRect((width() - kThumbWidth) / 2, 0, kThumbWidth, kThumbHeight); }

protected:
    void resizeEvent(QResizeEvent*) override { placePoster(); }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the centre of a one-pixel pen on pixel centres, so the
        // antialiased line stays sharp and inside the box.
        const QRectF b = QRectF(box()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!poster_) p.fillRect(box().adjusted(2, 2, -2, -2), t.colorScheme.primaryContainer);
        const bool chosen = isChecked();
        QPen pen(chosen ? t.colorScheme.primary : t.colorScheme.outlineVariant, chosen ? 2 : 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The chosen frame is drawn with a two-pixel pen and moves in by another half pixel, one
        // in total, so the thicker stroke still ends at the box's edge instead of being cut off
        // there.
        p.drawRoundedRect(b.adjusted(chosen ? 0.5 : 0, chosen ? 0.5 : 0, chosen ? -0.5 : 0, chosen ? -0.5 : 0), 6, 6);
        QFont f = t.textTheme.bodySmall.font();
        f.setPixelSize(kThumbLabelSize);
        f.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(chosen ? t.colorScheme.primary : t.appColors.textMuted);
        drawPageText(p, QRect(0, kThumbHeight + kThumbGap, width(), height() - kThumbHeight - kThumbGap), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     text(), layoutDirection());
    }

private:
    void placePoster() {
        // Two pixels are left free on each side for the frame, which the button paints beneath its
        // child: a 48 by 85 box gives a 44 by 81 poster. A poster reaching the edge would cover
        // the chosen mark.
        if (poster_) poster_->setGeometry(box().adjusted(2, 2, -2, -2));
    }
    QWidget* poster_ = nullptr;
};

// The reciter bar: microphone, "التلاوة" over the name, a chevron to the left.
class ReciterBar : public PaintedButton {
public:
    explicit ReciterBar(QWidget* parent) : PaintedButton({}, parent) { setFixedHeight(kReciterRowHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The bar paints itself, so the disabled look has to be made here; refresh() disables the
        // bar while an image or video is being prepared.
        p.setOpacity(isEnabled() ? 1.0 : 0.5);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(bar, t.colorScheme.primaryContainer);
        const int icon = 20;
        const auto pix = [&](const char* name, QColor c) {
            return platform::SvgIcon::pixmap(appIconPath(QString::fromLatin1(name)), c, QSize(icon, icon), devicePixelRatioF());
        };
        p.drawPixmap(QRect(width() - 14 - icon, (height() - icon) / 2, icon, icon), pix("mic", t.colorScheme.primary));
        p.drawPixmap(QRect(12, (height() - icon) / 2, icon, icon), pix("chevron-left", t.appColors.textMuted));
        // The text column lies between the two icons. In a bar 300 wide it starts at 12 + 20 + 8 =
        // 40 and is 300 - 80 = 220 wide, ending at 260, short of the microphone at 266. Its 44
        // pixels of height are split two fifths to the caption (17) and three fifths to the name
        // (26).
        const QRect column(12 + icon + 8, 2, width() - 2 * (icon + 20), height() - 4);
        QFont small = t.textTheme.bodySmall.font();
        p.setFont(small);
        p.setPen(t.appColors.textMuted);
        drawPageText(p, QRect(column.left(), column.top(), column.width(), column.height() * 2 / 5), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("التلاوة"), layoutDirection());
        QFont name = t.textTheme.bodyMedium.font();
        name.setWeight(QFont::DemiBold);
        p.setFont(name);
        p.setPen(t.colorScheme.onSurface);
        const QRect line(column.left(), column.top() + column.height() * 2 / 5, column.width(), column.height() * 3 / 5);
        // The name is shortened to the column's width with the same font it is drawn in; measured
        // with another font, a long name could still run under the microphone.
        drawPageText(p, line, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(name).elidedText(text(), Qt::ElideRight, line.width()), layoutDirection());
    }
};

// Makes a button with the shared outlined look but without its icon. The icon depends on theme
// colours, so build() sets it in its retint step and again whenever the theme changes.
QPushButton* outlined(const QString& label, const QString& icon, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setProperty("variant", "outlined");
    b->setFixedHeight(kButtonHeight);
    Q_UNUSED(icon);  // tinted by the sheet
    QFont f = b->font();
    f.setWeight(QFont::DemiBold);
    b->setFont(f);
    return b;
}

QWidget* gap(int h) {
    auto* w = new QWidget;
    w->setFixedHeight(h);
    return w;
}

}  // namespace

// Finds a surah's name and ligature by its number. A missing service, a null list, an unknown
// number and a thrown std::exception all end in nullopt, the last one logged, so callers have a
// single failure case to handle.
QCoro::Task<std::optional<AyahShareSurahInfo>> lookupAyahShareSurah(int surah) {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return std::nullopt;
    try {
        auto loading = quran->surahs();
        platform::RxList<QuranSurah>* list = co_await std::move(loading);
        if (!list) co_return std::nullopt;
        for (const QuranSurah& s : list->peek())
            if (s.id == surah) co_return AyahShareSurahInfo{s.name, s.ligature};
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("AyahShare"), QStringLiteral("Could not resolve surah %1").arg(surah), QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// Starting reciter of the sheet: the one selected for mushaf audio, mapped to one the verse video
// can use. Without the audio service the mapping is asked with nullopt and supplies the default. A
// stored choice may replace the result later, in restoreReciter().
ReciterRef mushafTwinReciter() {
    if (auto* audio = platform::tryFind<MushafAudioService>()) return ayahVideoReciterFor(audio->selectedReciter.peek());
    return ayahVideoReciterFor(std::nullopt);
}

// Works backwards from height to width: the sheet's share of the window, less the chrome and the
// bottom inset, is the height left for a 9:16 poster. With a window of 1000 and chrome adding up
// to 420, 920 - 420 = 500 is left, and 500 * 9 / 16 = 281.25 is then clamped to the preview's
// limits. The switcher adds chrome when both tabs exist, and the root tab needs less.
double AyahShareSheet::previewWidthFor(double windowHeight, double bottomInset, bool bothTabs, AyahShareTab tab) {
    double chrome = kChrome + (bothTabs ? kChromeBothTabs : 0) - (tab == AyahShareTab::root ? kChromeRootTab : 0);
    return std::clamp((windowHeight * kAyahShareMaxHeightFactor - chrome - bottomInset) * 9 / 16, kPreviewMin, kPreviewMax);
}

AyahShareSheet::AyahShareSheet(AyahShareSheetOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), ayah_(options_.ayah), root_(options_.root) {
    // A caller may supply its own lookup; filling in the default here lets the resolve tasks call
    // it without checking for an empty function.
    if (!options_.lookupSurah) options_.lookupSurah = [](int s) { return lookupAyahShareSurah(s); };
    // A tab whose data is absent cannot be chosen: without a root it is the verse tab, without a
    // verse the root tab, and the requested initial tab counts when both are given.
    tab_ = !root_ ? AyahShareTab::ayah : !ayah_ ? AyahShareTab::root : options_.initialTab;
    audio_ = std::make_unique<AyahShareAudio>(options_.audio);
    reciter_ = mushafTwinReciter();
    setLayoutDirection(Qt::RightToLeft);
    // The order matters: the switcher built here takes tab_ as its selection, refresh()
    // dereferences the widgets made here, and the tasks started below call refresh() themselves. A
    // QCoro task runs at once up to its first suspension, so such a call can come while the
    // constructor is still running.
    build();
    refresh();
    platform::detach(restoreStyle());
    if (ayah_) {
        platform::detach(restoreReciter());
        platform::detach(resolveSurah());
    }
    platform::detach(resolveWitnessSurah());
}

AyahShareSheet::~AyahShareSheet() {
    if (audio_) audio_->close();
}

QString AyahShareSheet::reciterName() const {
    const auto entry = everyayahReciterFor(reciter_.id);
    return entry ? entry->name : QString();
}

// The key wraps the card's current pointer, which is null until refresh() has made the verse card.
// shareImage() returns early in that state, so the key is asked for after the surah is known.
SharePosterKey AyahShareSheet::versePoster() const { return SharePosterKey(imageCard_.data()); }
SharePosterKey AyahShareSheet::videoPoster() const { return SharePosterKey(videoCard_.data()); }
SharePosterKey AyahShareSheet::rootPoster() const { return SharePosterKey(rootCard_.data()); }

// The styles in thumbnail order, filled by build() with those available for this root, so the list
// can be shorter than allRootShareStyles().
QList<RootShareStyle> AyahShareSheet::shownRootStyles() const { return rootThumbStyles_; }

// Creates the widget tree once, leaving out the parts whose data is absent: the switcher needs
// both a verse and a root, the reciter bar and the video button need a verse. Later code must
// therefore test switcher_ and video_, or ayah_ and root_, before using those widgets. Widgets
// made without a parent get one when their layout is attached to the column.
void AyahShareSheet::build() {
    auto* column = new QWidget;
    auto* v = cardColumn(column, {0, 0, 0, 0}, 0);

    // Header
    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("share.title"));
    QFont tf = AppTheme::of(this).textTheme.titleMedium.font();
    tf.setWeight(QFont::Bold);
    title_->setFont(tf);
    subtitle_ = new QLabel;
    subtitle_->setObjectName(QStringLiteral("share.subtitle"));
    subtitle_->setFont(AppTheme::of(this).textTheme.bodySmall.font());
    setTextTone(subtitle_, TextTone::onSurfaceVariant);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    header->addLayout(texts, 1);
    auto* copy = new IconButton(QStringLiteral("copy"), 20, 40);
    copy->setToolTip(QStringLiteral("نسخ النص"));
    copy->setAccessibleName(QStringLiteral("نسخ النص"));
    connect(copy, &QAbstractButton::clicked, this, [this] { this->copy(); });
    copy_ = copy;
    auto* close = new IconButton(QStringLiteral("x"), 20, 40);
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(QStringLiteral("إغلاق"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeAppSheet(this); });
    header->addWidget(copy);
    header->addWidget(close);
    v->addLayout(header);
    v->addWidget(gap(kGapHeader));

    if (ayah_ && root_) {
        switcher_ = ShareSegmented<AyahShareTab>(
            {AyahShareTab::ayah, AyahShareTab::root},
            [](AyahShareTab t) { return t == AyahShareTab::ayah ? QStringLiteral("الآية") : QStringLiteral("الجذر"); }, tab_,
            [this](AyahShareTab t) { switchTo(t); });
        v->addWidget(switcher_);
        v->addWidget(gap(kGapTabs));
    }

    // Preview: the verse's video poster behind its image poster, or the root poster.
    previewBox_ = new QWidget;
    previewBox_->setObjectName(QStringLiteral("share.preview"));
    // The effect works on what the box and its children draw, so the rounded masks set in
    // placePreview() shape the shadow as well.
    auto* shadow = new QGraphicsDropShadowEffect(previewBox_);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 50));
    previewBox_->setGraphicsEffect(shadow);
    if (ayah_) {
        // Stands in for the verse poster until the surah is resolved; refresh() switches its
        // visibility, and it has the same geometry as the posters.
        placeholder_ = new QWidget(previewBox_);
        placeholder_->setAutoFillBackground(true);
        auto* ring = new BusyRing(22, 2.5, {}, placeholder_);
        auto* pl = new QVBoxLayout(placeholder_);
        pl->addWidget(ring, 0, Qt::AlignCenter);
    }
    if (root_) {
        rootCard_ = new RootShareCard(*root_, rootStyle_, previewBox_);
        rootCard_->setObjectName(QStringLiteral("share.rootPoster"));
    }
    v->addWidget(previewBox_, 0, Qt::AlignHCenter);
    v->addWidget(gap(kGapPreview));

    // Style rows
    if (ayah_) {
        verseThumbRow_ = new QWidget;
        auto* h = cardRow(verseThumbRow_, {0, 0, 0, 0}, 6);
        // Thumbnails follow the order of allAyahShareStyles(), and refresh() pairs them with that
        // list by index. Their posters need the surah, so they are set there and the thumbs start
        // out empty.
        for (AyahShareStyle s : allAyahShareStyles()) {
            auto* thumb = new StyleThumb(styleLabel(s), verseThumbRow_);
            thumb->setObjectName(QStringLiteral("thumb.") + styleName(s));
            connect(thumb, &QAbstractButton::clicked, this, [this, s] { select(s); });
            h->addWidget(thumb, 1, Qt::AlignTop);
            verseThumbs_ << thumb;
        }
        v->addWidget(verseThumbRow_);
    }
    if (root_) {
        rootThumbRow_ = new QWidget;
        auto* h = cardRow(rootThumbRow_, {0, 0, 0, 0}, 6);
        for (RootShareStyle s : allRootShareStyles()) {
            // Unavailable styles get no thumbnail, so an index here can differ from the one in
            // allRootShareStyles(). The two lists appended below must grow together: refresh() and
            // resolveWitnessSurah() find the style of thumb i in rootThumbStyles_[i].
            if (!availableFor(s, *root_)) continue;
            auto* thumb = new StyleThumb(styleLabel(s), rootThumbRow_);
            thumb->setObjectName(QStringLiteral("thumb.root.") + styleName(s));
            // Root posters depend only on data already at hand, so unlike the verse thumbnails
            // they can be made right away.
            thumb->setPoster(new RootShareCard(*root_, s));
            connect(thumb, &QAbstractButton::clicked, this, [this, s] { selectRoot(s); });
            h->addWidget(thumb, 1, Qt::AlignTop);
            rootThumbs_ << thumb;
            rootThumbStyles_ << s;
        }
        v->addWidget(rootThumbRow_);
    }

    // Reciter row
    if (ayah_) {
        reciterGap_ = gap(kGapReciter);
        v->addWidget(reciterGap_);
        auto* bar = new ReciterBar(this);
        bar->setObjectName(QStringLiteral("share.reciter"));
        connect(bar, &QAbstractButton::clicked, this, [this] { platform::detach(openReciterPicker()); });
        reciterRow_ = bar;
        v->addWidget(bar);
    }
    v->addWidget(gap(kGapButtons));

    // Buttons
    image_ = new BusyButton(QStringLiteral("مشاركة كصورة"));
    image_->setObjectName(QStringLiteral("share.image"));
    image_->setFixedHeight(kButtonHeight);
    connect(image_, &QPushButton::clicked, this, [this] { platform::detach(shareImage()); });
    v->addWidget(image_);
    v->addWidget(gap(kButtonGap));
    auto* row = new QHBoxLayout;
    row->setSpacing(kButtonGap);
    if (ayah_) {
        video_ = outlined(QStringLiteral("فيديو بالتلاوة"), QStringLiteral("video"), this);
        video_->setObjectName(QStringLiteral("share.video"));
        connect(video_, &QPushButton::clicked, this, [this] { platform::detach(shareVideo()); });
        row->addWidget(video_, 1);
    }
    text_ = outlined(QStringLiteral("مشاركة كنص"), QStringLiteral("case-sensitive"), this);
    text_->setObjectName(QStringLiteral("share.text"));
    connect(text_, &QPushButton::clicked, this, [this] { platform::detach(shareText()); });
    row->addWidget(text_, 1);
    v->addLayout(row);

    // Icons in the buttons' own text colours, again on every theme change.
    const auto retint = [this] {
        const ThemeData& t = AppTheme::of(this);
        const auto icon = [&](const char* name, const QColor& c) {
            return QIcon(platform::SvgIcon::pixmap(appIconPath(QString::fromLatin1(name)), c, QSize(20, 20), devicePixelRatioF()));
        };
        image_->setIcon(icon("image", t.colorScheme.onPrimary));
        if (video_) video_->setIcon(icon("video", t.colorScheme.primary));
        text_->setIcon(icon("case-sensitive", t.colorScheme.primary));
    };
    // Runs after the three buttons exist, since it uses image_ and text_ unchecked; video_ is
    // tested because a root alone has no video button.
    retint();
    onThemeChanged(this, retint);

    auto* scroll = new ContentHeightScroll(column);
    // The scaffold's height limit uses the same factor that previewWidthFor() counts with. If the
    // two differed, the preview would be sized for a sheet taller or shorter than the real one.
    auto* scaffold = new AppSheetScaffold(scroll, {QString(), nullptr, {16, 12, 16, 16}, kAyahShareMaxHeightFactor});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
}

// The looked-up name comes first, then the one the verse carries, then an empty string. This lets
// the text be shared before the lookup has finished.
QString AyahShareSheet::surahName() const {
    if (verseSurah_ && !verseSurah_->name.isEmpty()) return verseSurah_->name;
    return ayah_ ? ayah_->surahName.value_or(QString()) : QString();
}

// Brings every widget in line with the state fields and may be called again at any time: cards are
// made when they do not exist yet and updated otherwise. Code that changes the tab, a style, the
// reciter, a busy flag or the resolved surah calls it afterwards, or the sheet keeps showing the
// old state.
void AyahShareSheet::refresh() {
    const bool verseTab = tab_ == AyahShareTab::ayah;
    title_->setText(verseTab ? QStringLiteral("مشاركة الآية") : QStringLiteral("مشاركة"));
    if (!verseTab && root_) subtitle_->setText(root_->title);
    else if (ayah_ && !verseSurah_) subtitle_->setText(QStringLiteral("الآية ") + QString::number(ayah_->ayah));
    else if (ayah_) subtitle_->setText(QStringLiteral("سورة ") + verseSurah_->name + QStringLiteral(" · الآية ") + QString::number(ayah_->ayah));
    if (switcher_) switcher_->setSelected(verseTab ? 0 : 1);

    // Preview content
    if (ayah_) {
        const bool ready = verseSurah_.has_value();
        placeholder_->setVisible(verseTab && !ready);
        // Happens once, on the first refresh after the surah arrives. The missing image card is
        // the sign that it has not happened yet, which also keeps the thumbnails from being
        // rebuilt on each later refresh.
        if (ready && !imageCard_) {
            const QString credit = reciterName();
            // The video poster carries the reciter's name. Without a known name it is not made
            // here; a later refresh makes it once a reciter with a name is set.
            if (!credit.isEmpty()) {
                videoCard_ = new AyahShareCard(*ayah_, verseStyle_, *verseSurah_, credit, previewBox_);
                videoCard_->setObjectName(QStringLiteral("share.videoPoster"));
            }
            imageCard_ = new AyahShareCard(*ayah_, verseStyle_, *verseSurah_, std::nullopt, previewBox_);
            imageCard_->setObjectName(QStringLiteral("share.versePoster"));
            for (int i = 0; i < verseThumbs_.size(); ++i)
                static_cast<StyleThumb*>(verseThumbs_[i])->setPoster(new AyahShareCard(*ayah_, allAyahShareStyles()[i], *verseSurah_));
        }
        if (imageCard_) {
            imageCard_->setStyle(verseStyle_);
            if (videoCard_) {
                videoCard_->setStyle(verseStyle_);
                videoCard_->setCredit(reciterName());
            } else if (!reciterName().isEmpty()) {
                videoCard_ = new AyahShareCard(*ayah_, verseStyle_, *verseSurah_, reciterName(), previewBox_);
            }
            if (videoCard_) {
                videoCard_->setVisible(verseTab);
                // Both posters fill the same rectangle, so stacking decides which one is seen. The
                // video poster stays shown but covered by the image poster, and the order is set
                // again because a newly created child lands on top.
                videoCard_->lower();
            }
            imageCard_->setVisible(verseTab);
            imageCard_->raise();
        }
        for (int i = 0; i < verseThumbs_.size(); ++i) verseThumbs_[i]->setChecked(allAyahShareStyles()[i] == verseStyle_);
        verseThumbRow_->setVisible(verseTab);
        reciterRow_->setVisible(verseTab);
        reciterGap_->setVisible(verseTab);
        reciterRow_->setText(reciterName());
        reciterRow_->setEnabled(!imageBusy_ && !videoBusy_);
        reciterRow_->update();
    }
    if (root_) {
        // The root data can change after the card was made, when the witness surah is resolved, so
        // it is handed over again along with the style.
        rootCard_->setData(*root_);
        rootCard_->setStyle(rootStyle_);
        rootCard_->setVisible(!verseTab);
        for (int i = 0; i < rootThumbs_.size(); ++i) {
            rootThumbs_[i]->setChecked(rootThumbStyles_[i] == rootStyle_);
        }
        rootThumbRow_->setVisible(!verseTab);
    }
    const bool busy = imageBusy_ || videoBusy_;
    // Concerns the verse tab alone: its poster exists once the surah is known, while the root
    // poster is there from the start. Sharing as text does not wait for it, since surahName() has
    // a fallback.
    const bool notReady = verseTab && !verseSurah_;
    image_->setBusy(imageBusy_);
    image_->setEnabled(!busy && !notReady);
    if (video_) {
        video_->setVisible(verseTab);
        video_->setEnabled(!busy && !notReady);
        video_->setText(videoBusy_ ? QStringLiteral("جارٍ التجهيز…") : QStringLiteral("فيديو بالتلاوة"));
    }
    text_->setEnabled(!busy);
    // Comes last because the preview's width depends on the tab, and cards created above have no
    // geometry or mask yet.
    placePreview();
}

// Sizes the preview from the window's height and lays all posters on the same rectangle. A preview
// 270 wide becomes 270 * 16 / 9 = 480 high. Children that do not exist, or not yet, are skipped,
// which is why refresh() calls this again after creating cards.
void AyahShareSheet::placePreview() {
    const QWidget* top = window();
    // Until the sheet sits inside a window, window() returns the sheet itself, whose height says
    // nothing about the room available. The parent's height is used then, or 800 when there is no
    // parent.
    const double windowHeight = top && top != this ? top->height() : (parentWidget() ? parentWidget()->height() : 800);
    const double w = previewWidthFor(windowHeight, 0, ayah_ && root_, tab_);
    const QSize size(int(std::lround(w)), int(std::lround(w * 16 / 9)));
    previewBox_->setFixedSize(size);
    const QRect r(QPoint(0, 0), size);
    for (QWidget* child : {placeholder_, static_cast<QWidget*>(videoCard_.data()), static_cast<QWidget*>(imageCard_.data()),
                           static_cast<QWidget*>(rootCard_.data())})
        if (child) child->setGeometry(r);
    // Clipped to a rounded frame.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(r), kPreviewRadius, kPreviewRadius);
    // A mask works on whole pixels, so the curved frame is first turned into an integer polygon.
    // It is set on each child because the posters fill the box with square corners.
    const QRegion mask(frame.toFillPolygon().toPolygon());
    for (QWidget* child : {placeholder_, static_cast<QWidget*>(videoCard_.data()), static_cast<QWidget*>(imageCard_.data()),
                           static_cast<QWidget*>(rootCard_.data())})
        if (child) child->setMask(mask);
}

void AyahShareSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePreview();
}

// The sheet may have been built before it was put into its window, so the window height is read
// again when it is shown.
void AyahShareSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    placePreview();
}

void AyahShareSheet::switchTo(AyahShareTab tab) {
    // The switcher exists only with both kinds of data; the check keeps a call from elsewhere from
    // opening a tab whose widgets were not built.
    if (tab == tab_ || !ayah_ || !root_) return;
    tab_ = tab;
    refresh();
}

// The sheet is updated first and the choice is stored by a detached task, so the preview does not
// wait for storage. Without the service the style still applies to this sheet.
void AyahShareSheet::select(AyahShareStyle style) {
    if (style == verseStyle_) return;
    Haptics::selectionClick();
    verseStyle_ = style;
    refresh();
    if (auto* quran = platform::tryFind<QuranService>()) platform::detach(quran->saveAyahShareStyle(styleName(style)));
}

void AyahShareSheet::selectRoot(RootShareStyle style) {
    if (style == rootStyle_) return;
    Haptics::selectionClick();
    rootStyle_ = style;
    refresh();
    if (auto* quran = platform::tryFind<QuranService>()) platform::detach(quran->saveRootShareStyle(styleName(style)));
}

// Copies what the current tab shows: the root's share message, or the verse's uthmani text alone,
// without the surah name.
void AyahShareSheet::copy() {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(tab_ == AyahShareTab::root && root_ ? rootShareMessage(*root_) : (ayah_ ? ayah_->uthmani : QString()));
    GetSnackbars::shortSnackbar(QString::fromUtf8(kCopied));
}

// Refreshing renames the reciter bar and the credit on the video poster, so the next video shows
// the reciter it will be heard with. Only the id is stored, which is what restoreReciter() reads
// back.
void AyahShareSheet::pickReciter(const ReciterRef& reciter) {
    if (reciter == reciter_) return;
    reciter_ = reciter;
    refresh();
    if (auto* quran = platform::tryFind<QuranService>()) platform::detach(quran->saveAyahShareReciter(reciter.id));
}

QCoro::Task<> AyahShareSheet::openReciterPicker() {
    // A running export uses the current reciter and posters, so the choice stays closed until it
    // ends.
    if (imageBusy_ || videoBusy_) co_return;
    QPointer<AyahShareSheet> self(this);
    auto picking = showAyahShareReciterSheet(reciter_);
    const std::optional<ReciterRef> picked = co_await std::move(picking);
    // The sheet can be closed while the picker is open, so members are off limits until self is
    // checked. No value means that nothing was picked, and the reciter stays.
    if (!self || !picked) co_return;
    self->pickReciter(*picked);
}

QCoro::Task<> AyahShareSheet::shareImage() {
    if (imageBusy_ || videoBusy_) co_return;
    if (tab_ == AyahShareTab::ayah && !verseSurah_) co_return;
    // Set before the first wait, so a second click finds the flag and returns instead of starting
    // another export. Both failure paths run on to the reset at the end; otherwise the buttons
    // would stay disabled.
    imageBusy_ = true;
    refresh();
    QPointer<AyahShareSheet> self(this);
    try {
        if (tab_ == AyahShareTab::root && root_) {
            auto sharing = shareRootAsImage(rootPoster(), *root_, std::nullopt, rootStyle_);
            co_await std::move(sharing);
        } else if (ayah_) {
            auto sharing = shareAyahAsImage(*ayah_, versePoster(), std::nullopt, verseStyle_);
            co_await std::move(sharing);
        }
    } catch (const ShareExportError& e) {
        AppLog::error(QStringLiteral("AyahShare"), QStringLiteral("Could not export the poster"), e.message());
        // An export error may bring its own text for the user; when that is empty the general
        // message takes its place.
        GetSnackbars::shortSnackbar(e.userText().isEmpty() ? QString::fromUtf8(kImageFailed) : e.userText());
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("AyahShare"), QStringLiteral("Could not export the poster"), QString::fromUtf8(e.what()));
        GetSnackbars::shortSnackbar(QString::fromUtf8(kImageFailed));
    }
    // The messages above do not need the sheet and appear even if it was closed during the export,
    // but the flag and the widgets belong to it.
    if (!self) co_return;
    imageBusy_ = false;
    refresh();
}

// Works from the data alone, without a poster, so it needs neither the resolved surah nor a busy
// state. A failure is logged and no message is shown.
QCoro::Task<> AyahShareSheet::shareText() {
    try {
        if (tab_ == AyahShareTab::root && root_) {
            auto sharing = shareRootAsText(*root_, std::nullopt);
            co_await std::move(sharing);
        } else if (ayah_) {
            auto sharing = shareAyahAsText(*ayah_, surahName(), std::nullopt);
            co_await std::move(sharing);
        }
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("AyahShare"), QStringLiteral("Could not share the text"), QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> AyahShareSheet::shareVideo() {
    if (imageBusy_ || videoBusy_ || !verseSurah_ || !ayah_) co_return;
    videoBusy_ = true;
    refresh();
    QPointer<AyahShareSheet> self(this);
    // Tells the user when a video is longer than the limit. The duration is in milliseconds: 95000
    // exceeds 90 * 1000 and is announced, exactly 90000 is not. The lambda captures nothing and
    // takes the result by value, so its coroutine does not depend on the lambda object staying
    // alive.
    const auto warn = [](AyahVideoResult result) -> QCoro::Task<> {
        if (result.duration > kLongVideoSecs * 1000)
            GetSnackbars::shortSnackbar(QStringLiteral("مدّة الفيديو ") + formatVideoDuration(result.duration) +
                                        QStringLiteral("، أطول من حدّ حالة واتساب (1:30)"));
        co_return;
    };
    try {
        auto sharing = shareAyahAsVideo(*audio_, *ayah_, videoPoster(), warn, std::nullopt, reciter_, verseStyle_, options_.compose);
        co_await std::move(sharing);
    } catch (const AyahShareAudioException& e) {
        // Audio errors carry a message meant for the user and are shown as they are. Other
        // exceptions are logged and give the general text. Both stay silent once the sheet is
        // closed.
        if (self) GetSnackbars::shortSnackbar(e.message());
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("AyahShare"), QStringLiteral("Could not compose the ayah video"), QString::fromUtf8(e.what()));
        if (self) GetSnackbars::shortSnackbar(QString::fromUtf8(kVideoFailed));
    }
    if (!self) co_return;
    videoBusy_ = false;
    refresh();
}

// Reads the stored styles one after the other and checks after each wait that the sheet still
// exists. A missing or unknown name leaves the default. The fields are set directly instead of
// through select() and selectRoot(), which would give haptic feedback and store the same value
// again.
QCoro::Task<> AyahShareSheet::restoreStyle() {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return;
    QPointer<AyahShareSheet> self(this);
    if (ayah_) {
        auto reading = quran->getAyahShareStyle();
        const std::optional<QString> stored = co_await std::move(reading);
        if (!self) co_return;
        if (stored)
            if (const auto style = ayahShareStyleNamed(*stored)) {
                verseStyle_ = *style;
                refresh();
            }
    }
    if (root_) {
        auto reading = quran->getRootShareStyle();
        const std::optional<QString> stored = co_await std::move(reading);
        if (!self) co_return;
        if (stored)
            if (const auto style = rootShareStyleNamed(*stored); style && availableFor(*style, *root_)) {
                rootStyle_ = *style;
                refresh();
            }
    }
}

QCoro::Task<> AyahShareSheet::restoreReciter() {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return;
    QPointer<AyahShareSheet> self(this);
    auto reading = quran->getAyahShareReciter();
    const std::optional<QString> stored = co_await std::move(reading);
    // An id that the reciter list does not know would leave the name empty, and with it the bar's
    // text and the video credit, so the starting reciter is kept instead.
    if (!self || !stored || !everyayahReciterFor(*stored)) co_return;
    reciter_ = {ReciterSource::everyayah, *stored};
    refresh();
}

QCoro::Task<> AyahShareSheet::resolveSurah() {
    QPointer<AyahShareSheet> self(this);
    auto looking = options_.lookupSurah(ayah_->surah);
    const std::optional<AyahShareSurahInfo> found = co_await std::move(looking);
    if (!self) co_return;
    // A failed lookup still sets a value, made from the verse's own surah name and no ligature.
    // Left unset, the placeholder would stay and image and video sharing would remain disabled.
    verseSurah_ = found ? *found : AyahShareSurahInfo{ayah_->surahName.value_or(QString()), QString()};
    refresh();
}

// Runs only when the root has a witness verse whose surah is not known yet. If the lookup finds
// nothing the root data stays as it is, because the poster already exists without the name.
QCoro::Task<> AyahShareSheet::resolveWitnessSurah() {
    if (!root_ || !root_->witness || root_->witnessSurah) co_return;
    QPointer<AyahShareSheet> self(this);
    auto looking = options_.lookupSurah(root_->witness->surah);
    const std::optional<AyahShareSurahInfo> found = co_await std::move(looking);
    if (!self || !found) co_return;
    // The thumbnails hold cards made from the earlier data and are replaced one by one, each
    // setPoster() deleting the old card. The large card is kept and receives the new data through
    // refresh().
    root_ = root_->withWitnessSurah(*found);
    for (int i = 0; i < rootThumbs_.size(); ++i)
        static_cast<StyleThumb*>(rootThumbs_[i])->setPoster(new RootShareCard(*root_, rootThumbStyles_[i]));
    refresh();
}

namespace {

QCoro::Task<> presentSheet(AyahShareSheetOptions options) {
    AppSheetOptions sheet = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom);
    // The factory holds its own copy of the options, so creating the sheet does not depend on this
    // coroutine's parameter.
    auto shown = showAppSheet([options] { return new AyahShareSheet(options); }, sheet);
    co_await std::move(shown);
}

}  // namespace

QCoro::Task<> showAyahShareSheet(QuranAyah verse, std::optional<RootShareData> root, AyahShareTab initialTab) {
    AyahShareSheetOptions options;
    options.ayah = verse;
    // A request for the root tab without root data falls back to the verse tab.
    options.initialTab = root ? initialTab : AyahShareTab::ayah;
    options.root = std::move(root);
    auto showing = presentSheet(std::move(options));
    co_await std::move(showing);
}

// No verse is set, so the sheet has neither the switcher nor the reciter bar nor the video button,
// and opens on the root poster.
QCoro::Task<> showRootShareSheet(RootShareData data) {
    AyahShareSheetOptions options;
    options.root = std::move(data);
    options.initialTab = AyahShareTab::root;
    auto showing = presentSheet(std::move(options));
    co_await std::move(showing);
}

}  // namespace app
