// The launcher's nine cards, built afresh from what the learning service holds.

#include "app/data/models/learning_level_progression.model.h"
#include "app/data/services/learning.service.h"
#include "app/presentation/shared/difference_family.h"
#include "app/presentation/tools/screens/learning.screen.h"

#include <algorithm>

namespace app {

namespace {

// The cards' colours, accent then deep.
const QColor kSingleAccent(0x43, 0x63, 0xD8), kSingleDeep(0x2C, 0x43, 0xA8);
const QColor kBinaryAccent(0x00, 0xC8, 0xB3), kBinaryDeep(0x0A, 0x7A, 0x6C);
const QColor kFamiliarAccent(0xF2, 0x5D, 0x5A), kFamiliarDeep(0xA0, 0x32, 0x30);
const QColor kWordImageAccent(0x7A, 0x5A, 0xF8), kWordImageDeep(0x4A, 0x2F, 0xA8);
// The difference families take their accent from differenceFamilyColor, so only the deep shades
// are kept here.
const QColor kDiffDeep(0x93, 0x40, 0x0F);
const QColor kTaklebDeep(0x85, 0x16, 0x4B);
const QColor kTanawuFaDeep(0x8F, 0x67, 0x00);
const QColor kTanawuAinDeep(0x07, 0x6A, 0x88);
const QColor kFaselDeep(0x1F, 0x7A, 0x2C);

// The held count, or the larger total of the list's last metadata.
qint64 totalOf(qsizetype held, const std::optional<ListResponseMeta>& meta) {
    // With 20 entries held and a reported total of 57 this gives 57; with a reported total of 12
    // it stays at 20, so a card never counts fewer than it holds.
    qint64 n = held;
    if (meta && meta->total && *meta->total > n) n = *meta->total;
    return n;
}

// A list that failed to come counts nothing: the card shows the failure in place of a zero. A
// fetch under way shows the skeleton first.
void withFailure(RootCardData& d, const std::optional<Failure>& failure) {
    // Does nothing while the card is loading, so a failure left from an earlier fetch does not
    // replace the skeleton. The cleared text matters because an empty countText means no count.
    if (!failure || d.loading) return;
    d.failure = failure;
    d.countText.clear();
    d.progress = 0;
}

// A total of zero gives 0 instead of a division by zero, and the clamp keeps a part larger than
// its total at a full bar. 30 of 120 gives 0.25.
double share(qint64 part, qint64 total) { return total <= 0 ? 0.0 : std::clamp(double(part) / double(total), 0.0, 1.0); }

}  // namespace

// A constant, so the single card has its count before anything is fetched.
int LearningScreen::rootsTotal() { return kQuranicRootCount; }

// The count is fixed and only the bar depends on the service: the number of progress entries over
// rootsTotal. The loading flag comes from the screen as a plain value, so a change of it reaches
// the card only when the screen rebuilds its cards.
RootCardData LearningScreen::singleCardData(const LearningService& service, bool progressLoading) {
    const std::optional<QList<ProgressLevel>>& progress = service.progress.get();
    RootCardData d;
    d.category = RootCategory::single;
    d.title = QStringLiteral("الجذر الواحد");
    d.subtitle = QStringLiteral("مجموعات من بطاقات التعلم المختصرة");
    d.countText = QString::number(rootsTotal());
    d.unit = QStringLiteral("جذر");
    d.progress = share(progress ? progress->size() : 0, rootsTotal());
    d.accent = kSingleAccent;
    d.deep = kSingleDeep;
    d.icon = QStringLiteral("dice-1");
    // Progress already held keeps the card filled in during a fetch; the skeleton shows only when
    // there is nothing to show.
    d.loading = progressLoading && !progress;
    return d;
}

// The learned pairs are counted among those held, while the total may come from the metadata. With
// 20 pairs held, 5 of them learned and a reported total of 50, the card shows 50 and a bar of 0.1.
RootCardData LearningScreen::binaryCardData(const LearningService& service) {
    const QList<DuoLearningPair>& pairs = service.duos.get();
    const qint64 total = totalOf(pairs.size(), service.duosMeta.get());
    const qint64 learned = std::count_if(pairs.begin(), pairs.end(), [](const DuoLearningPair& p) { return p.learned; });
    RootCardData d;
    d.category = RootCategory::binary;
    d.title = QStringLiteral("الجذور الثنائية");
    d.subtitle = QStringLiteral("كلمتان بعلاقة كالتضاد أو التكامل أو الاقتران");
    d.countText = QString::number(total);
    d.unit = QStringLiteral("زوج");
    d.progress = share(learned, total);
    d.accent = kBinaryAccent;
    d.deep = kBinaryDeep;
    d.icon = QStringLiteral("move-horizontal");
    d.letter = QStringLiteral("2");
    d.loading = service.isLoadingDuos.get() && pairs.isEmpty();
    // The failure is passed on only when no pairs are held, so a failed refresh leaves the earlier
    // count on the card. Loading must be set before this call, since withFailure reads it.
    withFailure(d, pairs.isEmpty() ? service.duosFailure.get() : std::nullopt);
    return d;
}

// Takes nothing from the service: countText stays empty and the bar is switched off, so the card
// looks the same whatever is loaded.
RootCardData LearningScreen::familiarCardData() {
    RootCardData d;
    d.category = RootCategory::familiar;
    d.title = QStringLiteral("المفردات المألوفة");
    d.subtitle = QStringLiteral("استعرض المفردات المألوفة واختار ما تعرفه منها ليتم تجاوز تعلمه");
    d.accent = kFamiliarAccent;
    d.deep = kFamiliarDeep;
    d.icon = QStringLiteral("circle-check");
    d.showProgress = false;
    return d;
}

// Counts just the photos held, without a metadata total, and has no learned share, so its progress
// stays at 0. Loading and failure follow the rule of the pairs card: both matter only while the
// list is empty.
RootCardData LearningScreen::wordImageCardData(const LearningService& service) {
    const QList<RootPhoto>& photos = service.rootPhotos.get();
    RootCardData d;
    d.category = RootCategory::wordImage;
    d.title = QStringLiteral("كلمة و صورة");
    d.subtitle = QStringLiteral("تعرّف على الجذر بالكلمة والصورة");
    d.countText = QString::number(photos.size());
    d.unit = QStringLiteral("بطاقة");
    d.progress = 0;
    d.accent = kWordImageAccent;
    d.deep = kWordImageDeep;
    d.icon = QStringLiteral("image");
    d.loading = service.isLoadingRootPhotos.get() && photos.isEmpty();
    withFailure(d, photos.isEmpty() ? service.rootPhotosFailure.get() : std::nullopt);
    return d;
}

// Builds the card of one difference family. Five cards share the category difference, and
// differenceType tells them apart when a card is tapped or retried. Title and accent follow from
// the type; the caller supplies the deep shade, icon, subtitle and optional letter.
RootCardData LearningScreen::differenceCardData(const LearningService& service, QColor deep, QString icon, QString subtitle,
                                                DifferenceType type, std::optional<QString> letter) {
    const QList<DifferenceLearningGroup>& groups = service.differenceGroupsOf(type).get();
    // The metadata has no observable of its own: the revision marks every bulk change.
    service.groupsRevision.get();
    // The total is read after the revision, so an observer running this code also runs again when
    // only the metadata has changed.
    const qint64 total = totalOf(groups.size(), service.differenceMetaOf(type));
    const qint64 learned = std::count_if(groups.begin(), groups.end(), [](const DifferenceLearningGroup& g) { return g.learned; });
    RootCardData d;
    d.category = RootCategory::difference;
    d.differenceType = type;
    d.title = differenceFamilyTitle(type);
    d.subtitle = std::move(subtitle);
    d.countText = QString::number(total);
    d.unit = QStringLiteral("مجموعة");
    d.progress = share(learned, total);
    d.accent = differenceFamilyColor(type);
    d.deep = deep;
    d.icon = std::move(icon);
    d.letter = std::move(letter);
    d.loading = service.isLoadingDifferenceOf(type).get() && groups.isEmpty();
    // As with the pairs, groups already held hide a later failure, and the failure is read only
    // when the list is empty.
    withFailure(d, groups.isEmpty() ? service.differenceFailureOf(type).get() : std::nullopt);
    return d;
}

// The order is the order on screen. LearningScreen matches data to widgets by index and takes the
// first six as the main grid, so adding or removing an entry here also means changing kMainCards.
QList<RootCardData> LearningScreen::learningCards(const LearningService& service, bool progressLoading) {
    return {
        singleCardData(service, progressLoading),
        binaryCardData(service),
        familiarCardData(),
        wordImageCardData(service),
        differenceCardData(service, kDiffDeep, QStringLiteral("scale"), QStringLiteral("كلمات متقاربة في المعنى"), DifferenceType::diff),
        differenceCardData(service, kTaklebDeep, QStringLiteral("shuffle"), QStringLiteral("تقاليب حروف الجذر ومعانيها"),
                           DifferenceType::takleb),
    };
}

// These follow the six main cards at indexes 6 to 8 and form the letter row. Each carries the
// letter of the verb pattern that varies in its family, in the pattern's order: first, middle,
// last.
QList<RootCardData> LearningScreen::faalCards(const LearningService& service) {
    return {
        differenceCardData(service, kTanawuFaDeep, QStringLiteral("arrow-right-left"),
                           QStringLiteral("الجذور المشتركة بآخر حرفين\nوتنوع بفاء الفعل(ف ع ل)"), DifferenceType::tanawuFa,
                           QStringLiteral("ف")),
        differenceCardData(service, kTanawuAinDeep, QStringLiteral("arrow-down-up"),
                           QStringLiteral("الجذور المشتركة بأول وآخر حرف\nوتنوع بعين الفعل(ف ع ل)"), DifferenceType::tanawuAin,
                           QStringLiteral("ع")),
        differenceCardData(service, kFaselDeep, QStringLiteral("split"), QStringLiteral("الجذور المشتركة بأول حرفين\nوتنوع بلام الفعل(ف ع ل)"),
                           DifferenceType::fasel, QStringLiteral("ل")),
    };
}

}  // namespace app
