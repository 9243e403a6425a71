/*
 * Builds a scrolling column around one verse: a slot for the previous verse, the selectable text,
 * a slot for the next, the book section and a button into the reader, all inside a study frame.
 * load() starts two independent jobs, the books through the preview controller and the neighbours
 * through QuranService, and waits for neither. Neighbour results land in neighbours_, from which
 * showNeighbours() refills the two slots. The slots must exist before load() runs, because
 * loadNeighbours() empties them before its first wait.
 */
#include "app/presentation/roots/screens/search_details/root_ayah_surface.widget.h"

#include "app/data/models/quran/word_keys.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/shared/ayah_spans.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace app {

namespace {
// The body
constexpr int kEndGap = 16;
constexpr double kNeighbourSize = 16;
constexpr double kNeighbourOpacity = 0.45;
constexpr double kVerseSize = 24;
constexpr int kVerseGap = 10;
constexpr int kBooksGap = 14;

// The verse at reading size: laid out as the verse cards lay it out, selectable with the
// platform's own copy menu, never editable.
class SelectableAyah : public QTextEdit {
public:
    explicit SelectableAyah(const QuranAyah& ayah) {
        setObjectName(QStringLiteral("ayahSurface.verse"));
        setProperty("role", QStringLiteral("markdown"));  // the style sheet's frameless text role
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // Both scroll bars can stay off because the widget is made as tall as its text; the
        // surrounding scroll area does the scrolling.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::ClickFocus);
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        document()->setDocumentMargin(0);
        ensureAyahFontsLoaded();
        AyahSpansOptions o;
        o.context = this;
        fillAyahDocument(*document(), buildAyahSpans(ayah, kVerseSize, o), Qt::AlignLeading);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures by laying out the live document at the asked width and then putting the old width
    // back, so a layout query leaves the shown text as it was. The lower bound of 1 matters
    // because a negative text width means no wrapping to QTextDocument. The height is rounded up
    // so that a fraction of a pixel does not cut the last line.
    int heightForWidth(int w) const override {
        QTextDocument* d = document();
        const double old = d->textWidth();
        d->setTextWidth(std::max(1, w));
        const int h = int(std::ceil(d->size().height()));
        d->setTextWidth(old);
        return h;
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTextEdit::resizeEvent(e);
        const int h = heightForWidth(width());
        // Setting the height triggers another resize. That one has the same width and so the same
        // height, and the comparison ends the cycle there.
        if (h != height()) setFixedHeight(h);
    }
};

// Returned without a parent; the layout it is added to hands it to its widget.
QWidget* gap(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}
}  // namespace

RootAyahSurface::RootAyahSurface(QuranAyah ayah, std::function<void()> onClose, int bottomInset, QWidget* parent)
    : QWidget(parent), ayah_(std::move(ayah)), preview_([] {
          return std::make_shared<AyahRootPreviewController>(platform::tryFind<SearchService>(),
                                                             platform::tryFind<LearningService>(),
                                                             platform::tryFind<QuranService>());
      }) {
    setObjectName(QStringLiteral("ayah-surface-") + ayah_.verseKey);
    setLayoutDirection(Qt::RightToLeft);
    preview_.get();  // registered before the book section looks for it

    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("ayahSurface.scroll"));
    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, kEndGap}, 0);
    before_ = new QVBoxLayout;
    before_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(before_);
    column->addWidget(gap(kVerseGap));
    verse_ = new SelectableAyah(ayah_);
    column->addWidget(verse_);
    column->addWidget(gap(kVerseGap));
    after_ = new QVBoxLayout;
    after_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(after_);
    column->addWidget(gap(kBooksGap));
    books_ = new AyahBookSection(ayahBookPlainGlass(this), preview_.tag(), QString::fromLatin1(AyahRootPreviewController::kTafsirType),
                                 QStringLiteral("اختيار التفسير"), QStringLiteral("لا يوجد تفسير متاح لهذه الآية"),
                                 [this] { openInMushaf(); });
    column->addWidget(books_);
    column->addWidget(gap(kBooksGap));
    auto* open = surfaceTextButton(QStringLiteral("book"), QStringLiteral("افتح في المصحف"));
    open->setObjectName(QStringLiteral("ayahSurface.openInMushaf"));
    // The book section and this button share one way out, and openInMushaf() reads ayah_ at the
    // click rather than a copy taken here.
    connect(open, &QAbstractButton::clicked, this, [this] { openInMushaf(); });
    open_ = open;
    column->addWidget(open, 0, Qt::AlignLeading);
    column->addStretch(1);
    scroll_->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on; the frame's surface shows through

    StudySurfaceFrame::Parts parts;
    parts.title = titleFor(ayah_);
    parts.onClose = std::move(onClose);
    parts.body = scroll_;
    parts.bottomInset = bottomInset;
    frame_ = new StudySurfaceFrame(std::move(parts));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    load();
}

// Left to Qt, the child widgets would be deleted in the QWidget destructor, which runs after the
// members, preview_ among them, are already gone.
RootAyahSurface::~RootAyahSurface() {
    // The book section observes the controller: it goes first, then the controller.
    delete frame_;
    frame_ = nullptr;
}

QString RootAyahSurface::titleFor(const QuranAyah& ayah) {
    // A name of nothing but spaces counts as missing and gives the short form with the number
    // alone.
    const QString name = ayah.surahName.value_or(QString()).trimmed();
    if (!name.isEmpty()) return QStringLiteral("سورة ") + name + QStringLiteral(" · ") + QString::number(ayah.ayah);
    return QStringLiteral("الآية ") + QString::number(ayah.ayah);
}

void RootAyahSurface::setAyah(QuranAyah ayah) {
    const bool other = ayah.verseKey != ayah_.verseKey;
    ayah_ = std::move(ayah);
    frame_->setTitle(titleFor(ayah_));
    if (other) load();
}

void RootAyahSurface::setBottomInset(int inset) { frame_->setBottomInset(inset); }

void RootAyahSurface::load() {
    // The pointer and the key are parameters, not captures: a coroutine copies its parameters into
    // its own frame, while captures would die with this temporary lambda at the end of the
    // statement.
    platform::detach([](AyahRootPreviewController* preview, QString key) -> QCoro::Task<> {
        QCoro::Task<> loading = preview->loadBooksIfNeeded(std::move(key));
        co_await std::move(loading);
    }(preview_.get(), ayah_.verseKey));
    loadNeighbours();
}

QCoro::Task<> RootAyahSurface::loadNeighbours() {
    // Taken before the wait and compared after it. If request 1 is still waiting when request 2
    // starts, 1 finds the counter at 2 and drops its result.
    const int request = ++neighbourRequest_;
    QPointer<RootAyahSurface> self(this);
    QStringList keys;
    // Verse 5 asks for 4 and 6, verse 1 for 2 alone.
    if (ayah_.ayah > 1) keys << verseKeyOf(ayah_.surah, ayah_.ayah - 1);
    // Past the surah's last verse this key simply finds nothing.
    keys << verseKeyOf(ayah_.surah, ayah_.ayah + 1);
    // Emptied before the wait, so the former neighbours do not stand beside another verse while
    // loading. Without a service, or after a failed load, the slots simply stay empty.
    neighbours_.clear();
    showNeighbours();
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return;
    QList<QuranAyah> found;
    try {
        QCoro::Task<QList<QuranAyah>> loading = quran->getAyahsByVerseKey(keys);
        found = co_await std::move(loading);
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("RootAyahSurface"), QStringLiteral("neighbours not loaded"), QString::fromUtf8(e.what()));
        co_return;
    }
    // The widget can be deleted during the wait, so from here on members are reached through self,
    // and the pointer is tested before the counter is read.
    if (!self || request != self->neighbourRequest_) co_return;
    // A neighbour belongs to the shown verse's surah only.
    QList<QuranAyah> kept;
    for (const QuranAyah& a : found)
        if (a.surah == self->ayah_.surah) kept << a;
    self->neighbours_ = kept;
    self->showNeighbours();
}

// The number alone is enough to find a verse, since loadNeighbours() keeps verses of one surah
// only.
std::optional<QuranAyah> RootAyahSurface::neighbour(int ayahNumber) const {
    for (const QuranAyah& a : neighbours_)
        if (a.ayah == ayahNumber) return a;
    return std::nullopt;
}

QList<int> RootAyahSurface::shownNeighbours() const { return shown_; }

QWidget* RootAyahSurface::neighbourView(const QuranAyah& ayah) {
    auto* view = new AyahTextView;
    view->setObjectName(QStringLiteral("ayahSurface.neighbour"));
    view->setProperty("verseKey", ayah.verseKey);
    AyahSpansOptions o;
    o.context = this;
    view->setSpans(buildAyahSpans(ayah, kNeighbourSize, o), Qt::AlignLeading);
    // The effect fades the whole view, marks and colours included, without touching the spans; the
    // view owns it once it is set.
    auto* fade = new QGraphicsOpacityEffect(view);
    fade->setOpacity(kNeighbourOpacity);
    view->setGraphicsEffect(fade);
    return view;
}

void RootAyahSurface::showNeighbours() {
    // Both slots are emptied first, so calling this again replaces the views instead of adding to
    // them. A missing neighbour leaves its slot without a widget, as with the previous one of
    // verse 1.
    for (QVBoxLayout* slot : {before_, after_}) clearLayout(slot);
    shown_.clear();
    if (const auto previous = neighbour(ayah_.ayah - 1)) {
        before_->addWidget(neighbourView(*previous));
        shown_ << previous->ayah;
    }
    if (const auto next = neighbour(ayah_.ayah + 1)) {
        after_->addWidget(neighbourView(*next));
        shown_ << next->ayah;
    }
}

void RootAyahSurface::openInMushaf() {
    MushafLaunch launch;
    launch.verseKey = ayah_.verseKey;
    // A page of 0 or less counts as unknown and is left out, leaving the verse key to name the
    // place.
    if (ayah_.page > 0) launch.page = ayah_.page;
    if (shellCurrentTab()) {
        shellPushMushaf(QString::fromLatin1(kSource), launch);
        return;
    }
    // Outside the shell the verse cards' route into the reader serves.
    if (const auto& push = AyahCardRoutes::instance().pushMushaf) push(QString::fromLatin1(kSource), ayah_.page, ayah_.verseKey);
}

}  // namespace app
