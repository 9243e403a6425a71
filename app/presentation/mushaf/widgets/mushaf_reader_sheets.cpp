#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"

#include "app/infrastructure/widgets/app_sheet.h"
#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_glass.controls.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_glass.views.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_sheet.shell.h"
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"

#include <QPointer>
#include <QVBoxLayout>

namespace app {

namespace {

// The sheet frame
constexpr int kSide = 20;
constexpr int kTop = 10;
constexpr int kBottom = 18;
constexpr int kGrabberGap = 14;
constexpr int kTitleGap = 12;
constexpr int kCloseIcon = 18;

void detach(QCoro::Task<> task) { Q_UNUSED(task); }

QWidget* noteBody(const MushafGlassSpec& s, const QString& text) {
    return new MushafMiniLabel(s, text, {}, Qt::AlignCenter);
}

}  // namespace

AppSheetPresentation sheetPresentationNow() {
    auto* nav = platform::Nav::tryInstance();
    const QWidget* root = nav ? nav->root() : nullptr;
    return AppSheetPresentations::resolve(AppSheetPresentation::autoChoice, root ? root->width() : 0);
}

QCoro::Task<> showMushafGlassSheet(QString title, std::function<QWidget*()> bodyOf, bool fullHeight) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.backgroundColor = QColor(Qt::transparent);
    auto showing = showAppSheet(
        [title, bodyOf, fullHeight]() -> QWidget* {
            auto* frame = new QWidget;
            frame->setLayoutDirection(Qt::RightToLeft);
            auto* column = new QWidget;
            auto* l = new QVBoxLayout(column);
            l->setContentsMargins(kSide, kTop, kSide, kBottom);
            l->setSpacing(0);
            const MushafGlassSpec s = MushafGlassSpec::of(frame);
            const bool bottom = sheetPresentationNow() == AppSheetPresentation::bottom;
            if (bottom) {
                l->addWidget(new MushafGrabber(s));
                l->addSpacing(kGrabberGap);
                l->addWidget(new MushafSheetTitle(s, title));
            } else {
                auto* close = new GlassIconButton(s, QStringLiteral("x"), {}, QStringLiteral("إغلاق"), kCloseIcon);
                QObject::connect(close, &QAbstractButton::clicked, column, [column] { closeAppSheet(column); });
                l->addWidget(new MushafSheetTitle(s, title, nullptr, close));
            }
            l->addSpacing(kTitleGap);
            l->addWidget(bodyOf ? bodyOf() : new QWidget);
            auto* shell = new MushafSheetShell(s, column, MushafCorners::top(MushafSheetShell::kSheetRadius), true);
            auto* fl = new QVBoxLayout(frame);
            fl->setContentsMargins(0, 0, 0, 0);
            fl->addWidget(shell);
            Q_UNUSED(fullHeight);
            return frame;
        },
        options);
    co_await std::move(showing);
}

MushafReaderSheets& MushafReaderSheets::instance() {
    static MushafReaderSheets sheets;
    return sheets;
}

void openMushafNavigationSheet() {
    detach(MushafNavigationSheet::present());
}

void openMushafIndexSheet(std::function<void(int page)> onSelect) {
    detach(MushafIndexSheet::present(std::move(onSelect)));
}

void openMushafViewOptionsSheet() {
    if (auto& open = MushafReaderSheets::instance().viewOptions) return open();
    detach(MushafViewOptionsSheet::show());
}

void openColoringSheet(std::optional<int> initialTab) {
    if (auto& open = MushafReaderSheets::instance().coloring) return open(initialTab);
    detach(showMushafGlassSheet(QStringLiteral("خيارات تلوين الكلمات"), [] {
        return noteBody(MushafGlassSpec::of(nullptr), QStringLiteral("تلوين الكلمات حسب الجذر أو عدد التكرار"));
    }));
}

void openMushafReciterSheet() {
    if (auto& open = MushafReaderSheets::instance().reciter) return open();
    detach(MushafReciterSheet::show());
}

void openMushafPlayerOptionsSheet() {
    if (auto& open = MushafReaderSheets::instance().playerOptions) return open();
    detach(MushafPlayerOptionsSheet::show());
}

}  // namespace app
