#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"

#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_sheet.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_glass.controls.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_glass.views.h"
#include "app/presentation/mushaf/sheets/glass/mushaf_sheet.shell.h"
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace app {

namespace {

// The sheet frame
constexpr int kSide = 20;
constexpr int kTop = 10;
constexpr int kBottom = 18;
constexpr int kGrabberGap = 14;
constexpr int kTitleGap = 12;
constexpr int kCloseIcon = 18;
constexpr int kRowGap = 12;
constexpr double kMaxHeightShare = 0.62;
constexpr double kFullHeightShare = 0.86;
// The stand-in index
constexpr int kIndexListHeight = 420;

void detach(QCoro::Task<> task) { Q_UNUSED(task); }

void jumpReader(int page) {
    if (auto* reader = platform::tryFind<MushafController>())
        detach(reader->jumpTo(PageTarget{page}, {.animate = false, .source = MushafNavSource::user}));
}

QWidget* cardOf(const MushafGlassSpec& s, const QList<QWidget*>& rows) {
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

QWidget* navigationBody(const MushafGlassSpec& s) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kRowGap);
    auto text = std::make_shared<QString>();
    auto* field = new MushafSearchField(
        s, QStringLiteral("رقم الصفحة أو اسم السورة"), [text](const QString& t) { *text = t.trimmed(); }, {}, false);
    const auto go = [text, box] {
        bool ok = false;
        const QString digits = ArabicDigitsFormatter::formatEditUpdate({}, *text).text;
        int page = digits.size() == text->size() ? digits.toInt(&ok) : 0;
        if (!ok) {
            page = 0;
            if (auto* pages = platform::tryFind<MushafPageService>(); pages && pages->cachedChapters())
                for (const auto& surah : *pages->cachedChapters())
                    if (!text->isEmpty() && surah.name.contains(*text)) {
                        page = surah.page;
                        break;
                    }
        }
        if (page < 1) return;
        closeAppSheet(box);
        jumpReader(std::clamp(page, 1, 604));
    };
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, box, go);
    l->addWidget(field);
    l->addWidget(cardOf(s, {new MushafNavRow(s, QStringLiteral("انتقل"), {}, QStringLiteral("arrow-right"), std::nullopt,
                                             true, go)}));
    return box;
}

QWidget* indexBody(const MushafGlassSpec& s, std::function<void(int)> onSelect) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(kIndexListHeight);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* pages = platform::tryFind<MushafPageService>();
    if (pages && pages->cachedChapters()) {
        for (const auto& surah : *pages->cachedChapters()) {
            const int page = surah.page;
            l->addWidget(new MushafNavRow(
                s, QStringLiteral("سورة ") + surah.name,
                QStringLiteral("ص ") + AppUtils::toArabicNumbers(page) + QStringLiteral(" · ") +
                    AppUtils::toArabicNumbers(surah.versesCount) + QStringLiteral(" آية"),
                {}, std::nullopt, true, [list, page, onSelect] {
                    closeAppSheet(list);
                    if (onSelect) onSelect(page);
                    else jumpReader(page);
                }));
        }
    }
    l->addStretch();
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    return scroll;
}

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
    if (auto& open = MushafReaderSheets::instance().navigation) return open();
    detach(showMushafGlassSheet(QStringLiteral("انتقال"), [] {
        return navigationBody(MushafGlassSpec::of(nullptr));
    }));
}

void openMushafIndexSheet(std::function<void(int page)> onSelect) {
    if (auto& open = MushafReaderSheets::instance().index) return open(std::move(onSelect));
    detach([](std::function<void(int)> select) -> QCoro::Task<> {
        // The surah list first; a failure leaves the list empty.
        if (auto* pages = platform::tryFind<MushafPageService>(); pages && !pages->cachedChapters()) {
            try {
                auto loading = pages->chapters();
                co_await std::move(loading);
            } catch (...) {
            }
        }
        auto showing = showMushafGlassSheet(
            QStringLiteral("الفهرس"), [select] { return indexBody(MushafGlassSpec::of(nullptr), select); }, true);
        co_await std::move(showing);
    }(std::move(onSelect)));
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
