#pragma once
// The scrolling column every download list sits in: entries by key, so that a rebuild keeps the
// widgets of rows that stay (their focus and the scroll offset with them) and only updates them;
// content centred at most 600 wide; always pullable to refresh, even when shorter than the view;
// and, for long lists, rows made only as the list scrolls towards them.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class PullToRefresh;

struct DownloadListEntry {
    QString key;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> update;  // brings a kept widget up to date; may be empty
    int gapBefore = 0;
    bool fill = false;  // takes the height left (an empty line's area)
};

class DownloadScrollList : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxContentWidth = 600;
    static constexpr int kSidePadding = 16;
    static constexpr int kBottomPadding = 24;
    static constexpr int kLazyBatch = 24;

    using Refresh = std::function<QCoro::Task<>()>;
    DownloadScrollList(int topPadding, Refresh refresh, QWidget* parent = nullptr);

    // lazy: only the first rows are made, more as the list is scrolled near its end.
    void setEntries(QList<DownloadListEntry> entries, bool lazy = false);
    QWidget* widgetFor(const QString& key) const { return made_.value(key); }
    QStringList keys() const;
    int madeCount() const { return int(made_.size()); }
    int makeCount() const { return makes_; }
    QScrollArea* area() const { return area_; }
    PullToRefresh* pull() const { return pull_; }
    void setTopPadding(int top);
    // Also watches the list's rows and its view (a swipe between pages, say).
    void addRowFilter(QObject* filter);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void apply();
    void placeContent();
    void growIfNearEnd();
    QScrollArea* area_;
    QWidget* content_;
    QVBoxLayout* column_;
    PullToRefresh* pull_;
    QList<QPointer<QObject>> filters_;
    QList<DownloadListEntry> entries_;
    QHash<QString, QPointer<QWidget>> made_;
    int topPadding_;
    bool lazy_ = false;
    int shown_ = 0;
    int makes_ = 0;
};

}  // namespace app
