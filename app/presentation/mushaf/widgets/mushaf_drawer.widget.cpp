/*
 * Builds the reader's side menu in the constructor: a header, a card of rows and the footer,
 * stacked in one column that scrolls inside a frosted shell. The palette and the workspace state
 * that decide the logo, the rows and the index title are read once, at that time. Each row carries
 * a plain function pointer, and a tap passes it to choose(), which closes the drawer through the
 * scaffold and then calls it. The helper functions look up their controller or screen at the tap,
 * so a row whose target is absent opens nothing.
 */
#include "app/presentation/mushaf/widgets/mushaf_drawer.widget.h"

#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/widgets/mushaf_khatma.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace app {

namespace {

class Logo : public QWidget {
public:
    explicit Logo(QString path) : path_(std::move(path)) { setFixedSize(MushafDrawer::kLogo, MushafDrawer::kLogo); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The renderer lives for this one paint and is drawn to the whole square; only the path is
        // kept between paints.
        QSvgRenderer(path_).render(&p, QRectF(rect()));
    }

private:
    QString path_;
};

void openSearch() {
    if (auto* search = platform::tryFind<MushafSearchController>()) search->open();
}
// Looks the layout up again at the tap, so the toggle acts on the workspace of that moment and not
// on the one the menu was built from.
void toggleIndex() {
    if (auto* screen = MushafScaffold::mounted())
        if (auto layout = MushafWorkspaceScope::maybeOf(screen)) toggleMushafIndexPanel(*layout);
}
void openKhatma() { KhatmaaSheet::show(); }

}  // namespace

MushafDrawer::MushafDrawer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.drawer"));
    // The children inherit this direction, so the first widget added to the header row sits at the
    // right and the last at the left.
    setLayoutDirection(Qt::RightToLeft);
    const GlassPalette s = mushafGlass(this);

    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, int(mushafSheetBottomInset(this))}, 0);

    // Header: the logo at the start, the theme switch and the close button at the end.
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(kHeaderPadding.left(), kHeaderPadding.top(), kHeaderPadding.right(), kHeaderPadding.bottom());
    // With a dark palette this gives assets/icons/quran_dark.svg, otherwise
    // assets/icons/quran.svg. The member keeps the choice for logoAsset().
    logo_ = QStringLiteral("assets/icons/quran") + (s.isDark ? QStringLiteral("_dark") : QString()) + QStringLiteral(".svg");
    hl->addWidget(new Logo(assetPath(logo_)));
    hl->addStretch(1);
    hl->addWidget(new ThemeModeButton);
    auto* close = new GlassIconButton(s, QStringLiteral("x"), {}, QStringLiteral("إغلاق"), kCloseIcon,
                                      [](const GlassPalette& spec) { return spec.mutedText; });
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (auto* scaffold = MushafScaffold::of(this)) scaffold->closeDrawer();
    });
    close->setObjectName(QStringLiteral("mushaf.drawer.close"));
    hl->addWidget(close);
    close_ = close;
    column->addWidget(header);
    column->addSpacing(kHeaderGap);

    // The menu card.
    const auto workspace = MushafWorkspaceScope::maybeOf(parent ? parent : MushafScaffold::mounted());
    // The action is a bare function pointer, so an entry can't capture state: a lambda fits here
    // only while it captures nothing, as the colouring one does.
    struct Entry {
        QString title, icon;
        void (*action)();
    };
    QList<Entry> entries{{QStringLiteral("البحث عن آية"), QStringLiteral("text-search"), &openSearch},
                         {QStringLiteral("الانتقال إلى سورة أو جزء"), QStringLiteral("compass"), &openMushafNavigationSheet}};
    // Only a wide workspace gets the index row, which makes eight entries instead of seven. Its
    // title says hide or show according to the panel's state at construction.
    if (workspace && workspace->isWide)
        entries.append({workspace->showIndexPanel ? QStringLiteral("إخفاء فهرس السور والأجزاء")
                                                  : QStringLiteral("فهرس السور والأجزاء"),
                        QStringLiteral("list-ordered"), &toggleIndex});
    entries.append({QStringLiteral("ختمتك وعلامتك"), QStringLiteral("bookmark"), &openKhatma});
    entries.append({QStringLiteral("خيارات العرض"), QStringLiteral("sliders-horizontal"), &openMushafViewOptionsSheet});
    entries.append({QStringLiteral("خيارات تلوين الكلمات"), QStringLiteral("palette"), [] { openColoringSheet(); }});
    entries.append({QStringLiteral("القارئ"), QStringLiteral("user"), &openMushafReciterSheet});
    entries.append({QStringLiteral("خيارات الاستماع"), QStringLiteral("headphones"), &openMushafPlayerOptionsSheet});
    auto* rows = new QWidget;
    auto* rl = cardColumn(rows, {0, 0, 0, 0}, 0);
    for (int i = 0; i < entries.size(); ++i) {
        // A line goes before each row but the first, so seven rows get six lines.
        if (i) rl->addWidget(mushafHairline());
        // Copied out because the callback outlives the local list.
        const auto action = entries[i].action;
        auto* row = new MushafNavRow(s, entries[i].title, {}, entries[i].icon, std::nullopt, true,
                                     [this, action] { choose(action); });
        // entries() finds the rows by this name; a row without it would be missing from entries()
        // and entryTitles().
        row->setObjectName(QStringLiteral("mushaf.drawer.entry"));
        rl->addWidget(row);
    }
    auto* cardBox = new QWidget;
    auto* cl = new QVBoxLayout(cardBox);
    cl->setContentsMargins(kCardInset, 0, kCardInset, 0);
    cl->addWidget(new MushafGlassCard(s, rows, kCardPadding));
    column->addWidget(cardBox);
    // Takes up the spare height, which keeps the footer at the bottom when the column is taller
    // than its contents.
    column->addStretch(1);
    column->addSpacing(kFooterGap);
    // The footer's callback outlives the local palette, so it holds its own copy of the colour and
    // returns it whatever theme it is handed.
    const QColor accent = s.accent;
    column->addWidget(new DrawerFooter([accent](const ThemeData&) { return accent; }, QStringLiteral("quran-drawer")));

    auto* scroll = plainScrollArea();
    content->setAutoFillBackground(false);
    // The scroll area takes ownership of the content here and switches its background fill on, so
    // the fill has to be switched off after this call.
    scroll->setWidget(content);
    // The scroll area fills what it holds; the frosted shell must show through.
    content->setAutoFillBackground(false);
    auto* shell = new MushafSheetShell(s, scroll, MushafCorners{}, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell);
}

// The pointer arrives by value, and nothing of the drawer is used once closeDrawer() has been
// called. Without a scaffold around the drawer the action still runs.
void MushafDrawer::choose(void (*action)()) {
    // The drawer closes first; the feature opens on its own.
    if (auto* scaffold = MushafScaffold::of(this)) scaffold->closeDrawer();
    if (action) action();
}

// Searches all descendants, since the rows lie several widgets deep in the shell, and keeps those
// carrying the name set in the constructor.
QList<MushafNavRow*> MushafDrawer::entries() const {
    QList<MushafNavRow*> out;
    for (auto* row : findChildren<MushafNavRow*>())
        if (row->objectName() == QLatin1String("mushaf.drawer.entry")) out.append(row);
    return out;
}

QStringList MushafDrawer::entryTitles() const {
    QStringList out;
    for (auto* row : entries()) out.append(row->title());
    return out;
}

}  // namespace app
