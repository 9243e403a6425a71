/*
 * Tells whether a search result is one of a fixed set of roots that call for a notice.
 */
#include "app/data/models/roots/root_search_card.model.h"

#include <QSet>

namespace app {

bool carriesDivineAttributesNotice(const RootSearchResult* result) {
    // The list is split into a set on the first call; later calls only look up in it.
    static const QSet<QString> roots = [] {
        QSet<QString> s;
        const QString all = QStringLiteral(
            "أتي أسف أله أمن برأ بسط بصر بطن بقي بلو جبر جلل جلو جيأ حبب حلم حوط حيي خدع خلق رأف رحم رضو رفع روح "
            "سخر سخط سلم سمع سوي صعد صمد عرش علم علو عين غضب فوق قبض قرب قوم كبر كرس كره كلم كيد لطف مجد مكر نسي "
            "نظر نفخ نفس نور هزأ وجد وجه ورث يدي يمن");
        for (const QString& r : all.split(QLatin1Char(' '), Qt::SkipEmptyParts)) s.insert(r);
        return s;
    }();
    // These tests must come first, because the next line dereferences both the result and its
    // optional root.
    if (!result || result->category != WordCategory::root || !result->root) return false;
    return roots.contains(result->root->trimmed());
}

}  // namespace app
