#pragma once
// A root's counts (occurrences, verses, forms, noun and verb lemmas) as tiles or as cards: the
// list itself (rootHeaderStats, also used by the share card) and the elements that lay it out.

#include "app/data/models/offline/root_search_result.model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace app {

struct RootHeaderStat {
    QString label;
    qint64 value = 0;
    bool dimmed = false;
    bool operator==(const RootHeaderStat&) const = default;
};

// Only the counts that are known, in the order "تكرار", "الآيات", "تصريف", "اسم", "أفعال"; the
// noun and verb counts are dimmed at 0.
QList<RootHeaderStat> rootHeaderStats(const std::optional<RootSearchResult>& result);

class RootStatTile : public QWidget {
    Q_OBJECT
public:
    RootStatTile(qint64 value, QString label, bool dimmed, QWidget* parent = nullptr);
    qint64 value() const { return value_; }
    QString label() const { return label_; }
    bool dimmed() const { return dimmed_; }
    double drawnOpacity() const { return dimmed_ ? 0.55 : 1.0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 value_;
    QString label_;
    bool dimmed_;
};

// The tiles of rootHeaderStats side by side, equal widths, 7 apart; no size when there are none.
class RootStatsTilesRow : public QWidget {
    Q_OBJECT
public:
    explicit RootStatsTilesRow(const std::optional<RootSearchResult>& result, QWidget* parent = nullptr);
    QList<RootStatTile*> tiles() const { return tiles_; }

private:
    QList<RootStatTile*> tiles_;
};

// The same statistics as cards of the shared kit, 8 apart; noun and verb cards at 60 % when 0.
class RootDetailStatsRow : public QWidget {
    Q_OBJECT
public:
    explicit RootDetailStatsRow(const std::optional<RootSearchResult>& result, QWidget* parent = nullptr);
    int cardCount() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace app
