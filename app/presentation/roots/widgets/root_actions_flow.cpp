/*
 * Builds the stones of a root's fan and carries out what they start. rootFanActions captures
 * copies of the entry, so a tap works after the caller's result is gone, while services are looked
 * up in the registry at tap time and a missing one turns that tap into a no-op. The report path
 * runs from sendRootReport through the link builder to a replaceable launcher, and falls back to
 * the clipboard. The share path asks the roots controller for a verse to go with the card.
 */
#include "app/presentation/roots/widgets/root_actions_flow.h"

#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <tavrel/build_settings.h>

#include <QClipboard>
#include <QGuiApplication>

namespace app {

namespace {

QColor pair(bool dark, QRgb onDark, QRgb onLight) { return QColor::fromRgb(dark ? onDark : onLight); }

// The colour is fixed when the icon is built, so the theme passed to the inner function is
// ignored. Each call makes a new widget without a parent, which the caller must own.
std::function<QWidget*(const QColor&)> iconOf(const QString& name) {
    return [name](const QColor& c) -> QWidget* {
        return new AppIcon(name, 22, [c](const ThemeData&) { return c; });
    };
}

// An exception counts as not opened, so the caller reaches its clipboard fallback instead of
// failing.
QCoro::Task<bool> openMailApp(QUrl link) {
    bool opened = false;
    try {
        opened = AppUtils::openUrl(link.toString(QUrl::FullyEncoded)) == AppUtils::OpenResult::external;
    } catch (...) {
        opened = false;
    }
    co_return opened;
}

QString trimmedRoot(const RootSearchResult& r) { return r.root.value_or(QString()).trimmed(); }

}  // namespace

// The order of the appends is the order of the stones. An entry that is not a root, or whose root
// is blank, gets no group stone, and an empty onExtract drops the export stone, so the list holds
// four to six actions. Colours and the bookmark icon are settled here; a note added later does not
// change a fan already built.
QList<RootFanAction> rootFanActions(const QWidget* context, const RootSearchResult& result,
                                    std::function<QString()> sourceTitle, std::function<void()> onExtract, bool review) {
    const ThemeData& theme = AppTheme::of(context);
    const ColorScheme& cs = theme.colorScheme;
    const bool dark = theme.isDark();
    const QString rootText = trimmedRoot(result);
    auto* notes = platform::Registry::instance().tryFind<RootNotesPort>();
    const bool hasNote = notes && notes->hasNoteForRoot(result.root.value_or(QString()));
    const bool isRoot = result.category == WordCategory::root;

    QList<RootFanAction> out;
    if (isRoot && !rootText.isEmpty()) {
        out.append({QStringLiteral("الاضافة لمجموعة"), pair(dark, 0xFF3EC9C0, 0xFF1F9E96),
                    iconOf(QStringLiteral("circle-dashed-plus")), [rootText, review] { openAddRootToGroup(rootText, review); }});
    }
    // The verse is looked up on tap, so it reflects what the root page has loaded by then.
    out.append({QStringLiteral("مشاركة"), cs.primary, iconOf(QStringLiteral("share")), [result] {
                    if (auto* share = platform::Registry::instance().tryFind<RootSharePort>())
                        share->showRootShareSheet(result, rootPageWitness(result));
                }});
    if (onExtract) out.append({QStringLiteral("استخراج"), cs.secondary, iconOf(QStringLiteral("file-output")), onExtract});
    const QColor noteColor = cs.tertiary.isValid() ? cs.tertiary : cs.secondary;
    out.append({QStringLiteral("الملاحظة"), noteColor, iconOf(hasNote ? QStringLiteral("bookmark-filled") : QStringLiteral("bookmark")),
                [root = result.root.value_or(QString()), review] {
                    if (auto* n = platform::Registry::instance().tryFind<RootNotesPort>()) n->handleNoteTap(root, review);
                }});
    out.append({QStringLiteral("الارتباطات"), pair(dark, 0xFFA78BFA, 0xFF7C5CD6), iconOf(QStringLiteral("map_mini")),
                [isRoot, rootText] {
                    // The root is handed to the search service before the map page is pushed. For
                    // other categories the service keeps the text it had.
                    if (isRoot && !rootText.isEmpty()) {
                        if (auto* search = platform::Registry::instance().tryFind<SearchService>())
                            search->currentRootText = std::optional<QString>(rootText);
                    }
                    if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/map")));
                }});
    out.append({QStringLiteral("إرسال بلاغ"), pair(dark, 0xFFF5B95C, 0xFFD98E1F), iconOf(QStringLiteral("mail")),
                [sourceTitle, root = result.root] { sendRootReport(sourceTitle ? sourceTitle() : QString(), root); }});
    return out;
}

// The entry matches by id, or else by trimmed root plus category, so results without ids still
// match. The scan compares surah and then ayah and does not rely on the order of the map or its
// lists: 2:7, 3:1, 2:5 gives 2:5. A map without verses gives none.
std::optional<QuranAyah> rootPageWitness(const RootSearchResult& result) {
    auto* controller = platform::Registry::instance().tryFind<RootsController>();
    if (!controller) return std::nullopt;
    const auto& shown = controller->root.peek();
    if (!shown) return std::nullopt;
    const bool same = (shown->id && shown->id == result.id) ||
                      (trimmedRoot(*shown) == trimmedRoot(result) && shown->category == result.category);
    if (!same) return std::nullopt;
    const AyahsBySurah& map = controller->ayahsBySurah.peek();
    if (!map) return std::nullopt;
    std::optional<QuranAyah> first;
    for (const auto& [surah, verses] : *map) {
        for (const QuranAyah& a : verses) {
            if (!first || std::pair(a.surah, a.ayah) < std::pair(first->surah, first->ayah)) first = a;
        }
    }
    return first;
}

QString rootReportMailSubject() { return QStringLiteral("إرسال ملاحظة"); }

QString rootReportMailBody(const QString& sourceTitle, const std::optional<QString>& root) {
    return QStringLiteral("السلام عليكم ورحمة الله وبركاته،\n\nأودّ إرسال ملاحظة عن:\n- الكتاب: ") + sourceTitle +
           QStringLiteral("\n- الجذر: ") + root.value_or(QString()) + QStringLiteral("\n\nوصف الملاحظة:\n");
}

QUrl rootReportMailLink(const QString& address, const QString& sourceTitle, const std::optional<QString>& root) {
    const QByteArray subject = QUrl::toPercentEncoding(rootReportMailSubject());
    const QByteArray body = QUrl::toPercentEncoding(rootReportMailBody(sourceTitle, root));
    // Encoding the parts first keeps a title such as "a&b" from starting a new query field, as it
    // becomes "a%26b". The address keeps its "@" readable.
    const QByteArray text = "mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject=" + subject + "&body=" + body;
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QString rootReportContactAddress() { return QString::fromUtf8(tavrel::build::kContactEmail); }

// Returns a reference to the one shared launcher, so assigning to it changes later reports.
RootReportMailLauncher& launchRootReportMail() {
    static RootReportMailLauncher launcher = openMailApp;
    return launcher;
}

QCoro::Task<> sendRootReport(QString sourceTitle, std::optional<QString> root) {
    const QString address = rootReportContactAddress();
    const QUrl link = rootReportMailLink(address, sourceTitle, root);
    // A copy is called, so replacing the shared launcher during the wait does not touch the
    // running one. An empty launcher goes straight to the clipboard.
    RootReportMailLauncher launcher = launchRootReportMail();
    bool opened = false;
    if (launcher) {
        auto attempt = launcher(link);
        opened = co_await std::move(attempt);
    }
    if (opened) co_return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(address);
    GetSnackbars::shortSnackbar(QStringLiteral("لا يوجد تطبيق بريد — تم نسخ العنوان ") + address);
}

// Leaves out the export stone by passing an empty onExtract. The fan has no parent yet, so the
// caller must place or delete it.
QWidget* makeRootActionsFan(const QWidget* context, const RootSearchResult& result, std::function<QString()> sourceTitle,
                            bool review) {
    return new RootActionsFan(rootFanActions(context, result, std::move(sourceTitle), {}, review));
}

}  // namespace app
