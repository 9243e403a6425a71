/*
 * Builds a JSON array's text from each object's own text: two objects give [a,b], an empty list
 * gives [].
 */
#include "app/data/services/cached_catalog.service.h"

namespace app {

QString writeOrderedJsonArray(const QList<OrderedJsonMembers>& objects) {
    QStringList texts;
    texts.reserve(objects.size());
    for (const OrderedJsonMembers& o : objects) texts << writeOrderedJsonObject(o);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace app
