#pragma once
// The small pieces around the single-root deck: the coloured badge a card shows while a swipe is
// armed, and the first-run overlay that explains the three swipe directions (with key hints when
// there is a keyboard), dismissed by its button, a tap anywhere or any deck key.

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace app {

class GestureHintBadge : public QWidget {
    Q_OBJECT
public:
    GestureHintBadge(QColor color, QString label, QString icon, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    QString label_, icon_;
};

class TutorialHint : public QWidget {
    Q_OBJECT
public:
    TutorialHint(QString icon, QString title, QString hint, QColor color, bool iconFirst, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString hint() const { return hint_; }

private:
    QString title_, hint_;
};

class SingleTutorialOverlay : public QWidget {
    Q_OBJECT
public:
    // insets: extra room on each side (physical left and right), so the content stays over the deck.
    SingleTutorialOverlay(std::function<void()> onDismiss, QMargins insets, bool keyboardHints, bool meaningPane,
                          QWidget* parent = nullptr);
    void setInsets(QMargins insets);
    QList<TutorialHint*> hints() const { return {up_, down_, right_}; }
    QString mainLine() const;
    QString secondLine() const;
    QPushButton* startButton() const { return start_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void place();
    std::function<void()> onDismiss_;
    QMargins insets_;
    bool keyboard_, pane_;
    TutorialHint* up_;
    TutorialHint* down_;
    TutorialHint* right_;
    QWidget* centre_;
    QPushButton* start_;
};

}  // namespace app
