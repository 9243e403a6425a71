#pragma once
// Walking the list a root was opened from: the rows of the numbered list the door declares
// (RootGroupList, with the topic loader), and the thin stepper strip with the previous and next
// roots. None of them opens a root itself: the owner does.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/presentation/roots/roots.open.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace app {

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
