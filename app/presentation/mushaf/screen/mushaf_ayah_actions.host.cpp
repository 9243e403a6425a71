/*
 * Builds the list of actions for one verse and carries out what the reader's host does with them:
 * showing them in a bottom sheet, looking a root up in the dictionary and sharing a verse. The
 * same view serves the sheet and the docked pane, with a flag choosing the frame around shared
 * content. Its rows call the functions held in a shared MushafAyahActions, and a row is present
 * only when its function is set. A separate helper writes a verse and its place as plain text.
 */
#include "app/presentation/mushaf/screen/mushaf_ayah_actions.host.h"

#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/navigation/routes.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_sheet.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_glass.controls.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_glass.views.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_sheet.shell.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// A QCoro task starts running when it is called and goes on after its Task object is dropped, so
// letting go of it here doesn't cancel the work.
void detach(QCoro::Task<> task) { Q_UNUSED(task); }

// Puts a hairline before each row but the first, so three rows get two lines and a single row
// none. The rows become children of the card's box and are deleted with it.
QWidget* rowsCard(const MushafGlassSpec& s, const QList<QWidget*>& rows) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i) l->addWidget(new MushafHairline(s));
        l->addWidget(rows[i]);
    }
    return new MushafGlassCard(s, box, QMargins(12, 2, 12, 2));
}

}  // namespace

MushafAyahActionsView::MushafAyahActionsView(std::shared_ptr<MushafAyahActions> actions, bool pane, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("mushaf.ayah-actions"));
    setLayoutDirection(Qt::RightToLeft);
    const MushafGlassSpec s = MushafGlassSpec::of(this);
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(kSide, kTop, kSide, kBottom);
    l->setSpacing(kGap);
    // Each callback below keeps its own copy of this shared pointer, so the actions live as long
    // as a row can still call them.
    const auto a = actions_;
    const QuranWord word = a->studyWords.value(a->index);
    if (!pane) l->addWidget(new MushafGrabber(s));
    auto* close = new GlassIconButton(s, QStringLiteral("x"), {}, QStringLiteral("إغلاق"), 18);
    connect(close, &QAbstractButton::clicked, this, [a] {
        if (a->close) a->close();
    });
    l->addWidget(new MushafSheetTitle(s, QStringLiteral("الآية ") + a->verseKey, nullptr, pane ? close : nullptr));
    // The sheet is closed by other means and its title is given no button, so the one made above,
    // which has no parent, is released here.
    if (!pane) close->deleteLater();

    auto* verse = new QLabel(a->displayText);
    verse->setObjectName(QStringLiteral("mushaf.ayah-actions.verse"));
    verse->setWordWrap(true);
    verse->setAlignment(Qt::AlignCenter);
    QFont f = verse->font();
    f.setPixelSize(int(kVerseSize));
    verse->setFont(f);
    QPalette pal = verse->palette();
    pal.setColor(QPalette::WindowText, s.text);
    verse->setPalette(pal);
    l->addWidget(verse);

    // The checks for each row run once, while the view is built, and the rows call their functions
    // without checking again. A function that is set now must therefore stay set while the view
    // lives. A root of only spaces counts as none.
    QList<QWidget*> rows;
    if (!a->root.trimmed().isEmpty() && a->openRoot)
        rows.append(new MushafNavRow(s, QStringLiteral("الجذر ") + a->root, word.text, QStringLiteral("index"),
                                     std::nullopt, true, [a, word] { a->openRoot(word); }));
    if (a->play)
        rows.append(new MushafNavRow(s, QStringLiteral("استمع إلى الآية"), {}, QStringLiteral("headphones"),
                                     std::nullopt, true, [a] { detach(a->play(a->verseKey)); }));
    if (a->verseNote)
        rows.append(new MushafNavRow(s, QStringLiteral("ملاحظة على الآية"), {}, QStringLiteral("notebook-pen"),
                                     std::nullopt, true, [a] { a->verseNote(a->verseKey); }));
    if (a->share)
        rows.append(new MushafNavRow(s, QStringLiteral("مشاركة الآية"), {}, QStringLiteral("share-2"), std::nullopt, true,
                                     [a] { detach(a->share(a->verseKey, a->root, false)); }));
    l->addWidget(rowsCard(s, rows));
    // In the pane, which is as tall as the workspace, the stretch takes the spare height and keeps
    // the rows at the top.
    if (pane) l->addStretch(1);

    auto* shell = new MushafSheetShell(
        s, column, pane ? MushafCorners{} : MushafCorners::top(MushafSheetShell::kSheetRadius), !pane);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell);
}

// Completes when the task of showAppSheet does. The builder holds the shared actions, so they last
// until the view is made and takes its own share.
QCoro::Task<> MushafReaderActionsHost::showSheet(std::shared_ptr<MushafAyahActions> sheet) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.backgroundColor = QColor(Qt::transparent);
    options.presentation = AppSheetPresentation::bottom;
    auto showing = showAppSheet([sheet] { return new MushafAyahActionsView(sheet, false); }, options);
    co_await std::move(showing);
}

void MushafReaderActionsHost::openRoot(const QString& base, WordType category) {
    // The dictionary lives in the shell: leave the reader and look the root up there.
    auto* main = platform::tryFind<MainController>();
    if (!main) return;
    // The main controller is checked before this, so that without it the reader isn't left for a
    // search that can't run. Names and harf words keep their category in the search below; every
    // other type is looked up as a root.
    if (auto* nav = platform::Nav::tryInstance()) nav->popUntil(QString::fromLatin1(Routes::kMain));
    const WordCategory kind = category == WordType::name   ? WordCategory::name
                              : category == WordType::harf ? WordCategory::harf
                                                           : WordCategory::root;
    detach(main->searchRoot(base, kind));
}

// Passes the verse alone to the shareAyah route, or does nothing when none is set. Nothing is
// awaited, so the task is already complete when the call returns.
QCoro::Task<> MushafReaderActionsHost::share(QuranAyah verse, QVariant rootResult, QString rootText, bool asRoot,
                                             QList<QuranWord> words) {
    Q_UNUSED(rootResult);
    Q_UNUSED(rootText);
    Q_UNUSED(asRoot);
    Q_UNUSED(words);
    if (auto& shareAyah = AyahCardRoutes::instance().shareAyah) shareAyah(verse, std::nullopt);
    co_return;
}

// Gives the verse in ornate brackets with its place on the next line. The surah name comes from
// the verse, or else from the chapters already cached; surah numbers start at 1, so surah 2 is
// read at index 1, and a number outside the list is skipped. With no name found, the verse key
// stands as the place. Nothing is fetched, so the text is ready at once.
QString mushafVerseShareText(const QuranAyah& verse) {
    QString surah = verse.surahName.value_or(QString());
    if (surah.isEmpty())
        if (auto* pages = platform::tryFind<MushafPageService>();
            pages && pages->cachedChapters() && verse.surah >= 1 && verse.surah <= pages->cachedChapters()->size())
            surah = (*pages->cachedChapters())[verse.surah - 1].name;
    // The Uthmani text is preferred, with the plain text used when it is empty.
    const QString text = verse.uthmani.isEmpty() ? verse.text : verse.uthmani;
    const QString place = surah.isEmpty() ? verse.verseKey
                                          : QStringLiteral("سورة ") + surah + QStringLiteral(" ") +
                                                AppUtils::toArabicNumbers(verse.ayah);
    return QStringLiteral("﴿") + text + QStringLiteral("﴾\n") + place;
}

}  // namespace app
