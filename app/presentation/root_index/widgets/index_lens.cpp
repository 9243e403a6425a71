/*
 * Builds the lenses offered by the deck from the controller's catalogue of topic indexes, and
 * derives the colour and short names that go with a lens. A topic lens takes its colour from its
 * place in the catalogue, both when the deck is built and when the current colour is looked up, so
 * the two agree as long as the order is the same. The lens list is a snapshot: availability,
 * sign-in and selection are read once, and the select callbacks keep the values of that moment. It
 * therefore has to be built again when any of these change.
 */
#include "app/presentation/root_index/widgets/index_lens.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/widgets/index_level_dot.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QRegularExpression>

#include <array>

namespace app {

namespace {

// The lens palette, by catalogue position mod 11.
constexpr std::array<QRgb, 11> kLensPalette{0xFF4363D8, 0xFF0D9488, 0xFF3CB44B, 0xFFD97706, 0xFF7C3AED, 0xFFDB2777,
                                            0xFF4F46E5, 0xFF0284C7, 0xFFF25D5A, 0xFF65A30D, 0xFF9333EA};
// The lock
constexpr double kLockOpacity = 0.75;

// Shown by topic lenses and the user's groups alike when they are chosen while unavailable.
const QString kOnlineOnly = QStringLiteral("هذا الفهرس متاح عند الاتصال بالإنترنت");

// Without a registered analytics service this does nothing, so choosing a lens does not depend on
// one.
void captureLens(const QString& index) {
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>())
        analytics->capture(QStringLiteral("index_lens_selected"), QVariantMap{{QStringLiteral("index"), index}});
}

// Drops a description that is blank or holds a run of three or more Latin letters or underscores.
// One containing "root_id" is hidden, while one whose only Latin text is "AB" is kept and returned
// trimmed.
std::optional<QString> shownDescription(const std::optional<QString>& description) {
    if (!description) return std::nullopt;
    const QString d = description->trimmed();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z_]{3,}"));
    if (d.isEmpty() || latin.match(d).hasMatch()) return std::nullopt;
    return d;
}

// Strips leading words until a whole pass removes nothing, so stacked ones go too: "فهرس مواضيع
// القرآن" becomes "القرآن". Each prefix ends in a space, so a name that is just "فهرس" stays
// whole, and only a blank name gives an empty result.
QString withoutLensPrefixes(const QString& name) {
    static const QStringList prefixes{QStringLiteral("فهرس "), QStringLiteral("الفهرس "), QStringLiteral("مواضيع "),
                                      QStringLiteral("المواضيع ")};
    QString rest = name.trimmed();
    for (bool removed = true; removed;) {
        removed = false;
        for (const QString& p : prefixes) {
            if (rest.startsWith(p) && rest.size() > p.size()) {
                rest = rest.mid(p.size()).trimmed();
                removed = true;
            }
        }
    }
    return rest;
}

}  // namespace

QColor lensPaletteColor(int position) {
    const int n = int(kLensPalette.size());
    // The remainder of a negative number is negative in C++, hence the added n: -1 gives 10, the
    // last colour, and 11 wraps to 0.
    return QColor::fromRgba(kLensPalette[size_t(((position % n) + n) % n)]);
}

QList<IndexLens> buildIndexLenses(RootIndexController& controller) {
    QList<IndexLens> out;
    const bool alphabetOnly = controller.alphabetOnly.peek();
    const bool signedIn = controller.isSignedIn();
    const IndexSelection current = controller.selection.peek();
    const QList<TopicIndexModel> indexes = controller.topicIndexes.peek();
    // The deck that shows the lenses holds the controller for as long as they can be chosen.
    RootIndexController* raw = &controller;
    for (int i = 0; i < indexes.size(); ++i) {
        const TopicIndexModel index = indexes[i];
        IndexLens lens;
        lens.name = index.name;
        lens.description = shownDescription(index.description);
        lens.color = lensPaletteColor(i);
        // With alphabetOnly set, just the indexes displayed alphabetically can be opened. The
        // others stay in the list and explain themselves when chosen.
        lens.available = !alphabetOnly || RootIndexController::v2TopicIndexDisplayMode(index) == SortMode::alphabetical;
        lens.selected = current.isTopicIndex() && current.index().id == index.id;
        const bool available = lens.available;
        // The callback captures the index and the flag by value, because the loop's locals are
        // gone by the time it runs.
        lens.onSelect = [raw, index, available] {
            if (!available) return GetSnackbars::shortSnackbar(kOnlineOnly);
            captureLens(index.name);
            raw->setIndexSelection(IndexSelection::ofIndex(index));
        };
        out << lens;
    }
    IndexLens groups;
    groups.name = QStringLiteral("مجموعات المستخدم");
    groups.description = QStringLiteral("مجموعاتك الخاصة من الجذور");
    groups.color = QColor::fromRgba(kUserGroupsLensColor);
    groups.needsSignIn = !signedIn;
    groups.available = !alphabetOnly;
    groups.selected = current.isUserGroups();
    // The alphabetOnly check comes before the sign-in check, so a signed-out user meets the
    // online-only message first and is not asked to sign in for a lens that would still be closed.
    groups.onSelect = [raw, alphabetOnly, signedIn] {
        if (alphabetOnly) return GetSnackbars::shortSnackbar(kOnlineOnly);
        if (!signedIn) {
            showAuthRequiredDialog(QStringLiteral("يجب تسجيل الدخول للوصول إلى مجموعات المستخدم"),
                                   QStringLiteral("تسجيل الدخول مطلوب"));
            return;
        }
        captureLens(QStringLiteral("user_groups"));
        raw->setIndexSelection(IndexSelection::ofMode(SortMode::userGroup));
    };
    out << groups;
    return out;
}

// Finds the selected index by id, since the colour depends on its position. A selected index that
// is no longer in the catalogue falls through to the default colour, as does any other kind of
// selection.
QColor currentLensColor(const RootIndexController& controller) {
    const IndexSelection s = controller.selection.peek();
    if (s.isTopicIndex()) {
        const QList<TopicIndexModel>& indexes = controller.topicIndexes.peek();
        for (int i = 0; i < indexes.size(); ++i) {
            if (indexes[i].id == s.index().id) return lensPaletteColor(i);
        }
    } else if (s.isUserGroups()) {
        return QColor::fromRgba(kUserGroupsLensColor);
    }
    return QColor::fromRgba(kDefaultLensColor);
}

QString lensStem(const QString& name) {
    QString rest = withoutLensPrefixes(name);
    static const QRegularExpression space(QStringLiteral("\\s"));
    // The article is dropped from a single word only: "الأعلام" gives "أعلام", but a name of
    // several words keeps it. The size check keeps a bare "ال" from becoming empty.
    if (!rest.contains(space) && rest.startsWith(QStringLiteral("ال")) && rest.size() > 2) rest = rest.mid(2);
    return rest.isEmpty() ? name : rest;
}

QString lensWatermark(const QString& name) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // value(0) yields an empty string for a blank name, where indexing an empty list would be
    // invalid; the name itself is then returned. "فهرس أسماء الله" gives "أسماء".
    const QString word = withoutLensPrefixes(name).split(spaces, Qt::SkipEmptyParts).value(0);
    return word.isEmpty() ? name : word;
}

LensLockIcon::LensLockIcon(QWidget* parent) : QWidget(parent) {
    auto* layout = cardRow(this, {});
    // The glyph is white whatever the theme, so the theme argument is ignored.
    auto* icon = new AppIcon(QStringLiteral("lock"), kHeight, [](const ThemeData&) {
        QColor c(Qt::white);
        c.setAlphaF(kLockOpacity);
        return c;
    });
    layout->addWidget(new IndexTooltip(QStringLiteral("يتطلب تسجيل الدخول"), true, icon));
    setFixedHeight(kHeight);
}

}  // namespace app
