#pragma once
// Walking the list a root was opened from: the numbered list with the current root highlighted
// and a keyboard cursor (a side column of the wide root page, or the content of a sheet), the
// thin stepper strip with the previous and next roots, and the loader of a topic's roots from
// the offline database. None of them opens a root itself: the owner does.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"
#include "platform/registry/rx.h"

#include <QAbstractButton>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace app {

class KeyboardCursorList;
class IconButton;

struct TopicGroupRoots {
    QList<RootModel> roots;
    bool unavailable = false;
};

// The topic's roots from the built-in roots package; unavailable without the offline database.
// Before that database is opened it fails with "OfflineDatabase.init() must be called first".
QCoro::Task<TopicGroupRoots> loadTopicGroupRoots(RootTopicRoot topic);

class RootGroupRow : public QAbstractButton {
    Q_OBJECT
public:
    RootGroupRow(int index, RootModel row, std::optional<int> itemExtent, QWidget* parent = nullptr);
    int index() const { return index_; }
    const RootModel& row() const { return row_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !extent_; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_;
    RootModel row_;
    std::optional<int> extent_;
    bool current_ = false, marked_ = false;
};

class RootGroupList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QList<RootModel> rows;
        std::function<void(const RootModel&)> onOpen;
        std::optional<QString> subtitle;  // none: "جذور المجموعة (…)"
        std::optional<QString> currentRoot;
        std::function<void()> onLearn;
        std::function<void()> onClose;
        QString closeTooltip;
        QString closeIcon;  // an icon name; a cross when empty
        bool loading = false;
        bool unavailable = false;
        QString emptyText;
        QMargins listPadding;
        QMargins headerPadding;
        std::function<void(int)> onCursorChanged;  // the owner follows the cursor
        std::function<void()> onActivate;
        std::optional<int> itemExtent;
        QString focusName = QStringLiteral("root group list");
    };
    static constexpr const char* kUnavailableText = "عرض جذور المجموعة متاح مع قاعدة البيانات المحلية.";

    explicit RootGroupList(Options options, QWidget* parent = nullptr);
    ~RootGroupList() override;

    // New inputs: the cursor follows a changed current root (or a new row list) when it is in
    // the rows, and stays otherwise.
    void setOptions(Options options);
    const Options& options() const { return o_; }
    int highlightIndex() const;
    int cursor() const { return cursor_.peek(); }
    // The list as one keyboard control.
    QWidget* focusWidget() const;
    QScrollArea* scroller() const { return scroll_; }
    QList<RootGroupRow*> rows() const;
    QString headerSubtitle() const;
    QWidget* learnButton() const;
    QWidget* closeButton() const;
    // Which body shows: "loading", "unavailable", "empty" or "rows".
    QString bodyState() const;
    void open(int index);

private:
    void rebuildHeader();
    void rebuildBody();
    void markRows(int shownCursor);

    Options o_;
    platform::Rx<int> cursor_{-1};
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    IconButton* learn_ = nullptr;
    IconButton* close_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* noticePage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    KeyboardCursorList* keyboard_ = nullptr;
    QList<QPointer<RootGroupRow>> rows_;
};

class RootGroupStepper : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    struct Options {
        QString label;
        int position = 0;
        int total = 0;
        std::function<void(int)> onStep;
        std::function<void()> onOpenList;
        std::optional<QString> previousRoot, nextRoot;
    };
    explicit RootGroupStepper(Options options, QWidget* parent = nullptr);
    QString labelText() const;
    QAbstractButton* previousButton() const { return previous_; }
    QAbstractButton* nextButton() const { return next_; }
    QAbstractButton* listButton() const { return list_; }

private:
    Options o_;
    QLabel* label_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
    QAbstractButton* list_;
};

}  // namespace app
