#pragma once
// Roots for the tree's tests: real three-letter roots first ("قول", "كتب", "رحم"), then
// letter triples, with levels cycling through the three leaf colours.

#include "app/presentation/roots/widgets/tree/tree.model.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace tree_testing {

inline QList<app::TreeRoot> sampleRoots(int n) {
    static const QString letters = QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي");
    const QStringList first{QStringLiteral("قول"), QStringLiteral("كتب"), QStringLiteral("رحم"), QStringLiteral("علم")};
    const int levels[] = {1, 2, 4, 0, 3};
    QList<app::TreeRoot> out;
    for (const QString& r : first) {
        if (out.size() == n) return out;
        out.append({r, levels[out.size() % 5]});
    }
    for (QChar a : letters)
        for (QChar b : letters)
            for (QChar c : letters) {
                if (out.size() == n) return out;
                const QString r = QString(a) + b + c;
                if (first.contains(r)) continue;
                out.append({r, levels[out.size() % 5]});
            }
    return out;
}

inline void settle(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

}  // namespace tree_testing
