#pragma once
// The card of a tapped leaf: the root with its level (or "مقترح لك" for a bud), its meaning
// once looked up, and the actions that open its page or its review. The collar disc over its
// top edge is where the flying leaf lands.

#include "app/presentation/roots/widgets/tree/tree.model.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class IconButton;

// One root's meaning lookup, shared by every card that shows the root while the screen lives.
class TreeMeaning : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    const std::optional<QString>& value() const { return value_; }
    void finish(std::optional<QString> value) {
        value_ = std::move(value);
        done_ = true;
        emit finished();
    }

signals:
    void finished();

private:
    bool done_ = false;
    std::optional<QString> value_;
};

// An ink button of the card: an optional arrow that follows the text direction, then the label.
class TreeCardAction : public QAbstractButton {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor()>;
    TreeCardAction(QString label, ColorOf colour, bool bold, bool arrow, QWidget* parent = nullptr);
    void setLabel(QString label);
    void setArrow(bool arrow);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    ColorOf colour_;
    bool bold_, arrow_;
};

class LeafCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCollar = 46;
    static constexpr qint64 kFadeMs = 220, kSlideMs = 300, kMeaningFadeMs = 200;
    static constexpr double kSlideFrom = 0.3;

    explicit LeafCard(QWidget* parent = nullptr);

    // A bud has no tree root. With no root the card is empty and lets the pointer through.
    void setContent(std::optional<QString> root, std::optional<TreeRoot> treeRoot, std::shared_ptr<TreeMeaning> meaning,
                    bool collarVisible);
    std::function<void(const QString&)> onOpen, onReview;
    std::function<void()> onClose;

    // The card's place; the widget reaches above it by half the collar.
    void setBox(const QRect& box);
    QRect box() const { return box_; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    std::optional<QString> root() const { return root_; }
    bool isBud() const { return root_ && !treeRoot_; }
    QString chipText() const;
    QString meaningText() const;
    QString mainActionText() const;
    bool hasReviewAction() const;
    bool collarVisible() const { return collarVisible_; }
    double entrance() const { return entrance_; }
    QAbstractButton* mainAction() const;
    QAbstractButton* reviewAction() const;
    QAbstractButton* closeButton() const;
    QColor accent() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeChildren();
    void applyGeometry();
    void watchMeaning();

    std::optional<QString> root_;
    std::optional<TreeRoot> treeRoot_;
    std::shared_ptr<TreeMeaning> meaning_;
    QPointer<QObject> meaningWatch_;
    bool collarVisible_ = true;
    QRect box_;
    double entrance_ = 1;     // 0 → 1 while the card comes in
    double meaningFade_ = 1;  // 0 → 1 while a new meaning text comes in
    QString previousMeaning_;
    platform::TweenRunner entranceRunner_{this};
    platform::TweenRunner meaningRunner_{this};
    TreeCardAction* main_;
    TreeCardAction* review_;
    IconButton* close_;
};

}  // namespace app
