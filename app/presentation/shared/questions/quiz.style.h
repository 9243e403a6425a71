#pragma once
// The quiz's own look, shared by the configuration and the quiz screens: the violet header band,
// its bar with the back link, the segmented control and the gradient action button.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;

#include <functional>

namespace app {

inline constexpr QRgb kQuizAccent = 0xFF5B4FCF;

// The accent as the colour of text and links: in the dark theme its own violet is too dark to
// read, so a pale tint of it stands in.
QColor quizAccentInk(const ThemeData& theme);

// The header band: the shared feature hero in the quiz's three violets.
QWidget* makeQuizHero(QWidget* child, QWidget* parent = nullptr);
using QuizHero = QWidget;

// The back link ("رجوع") at the start, the title centred, a blank at the end that keeps it so.
class QuizHeroAppBar : public QWidget {
    Q_OBJECT
public:
    QuizHeroAppBar(QString title, std::function<void()> onBack, QWidget* parent = nullptr);
    QAbstractButton* backLink() const { return back_; }
    QString title() const { return title_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elide();
    QAbstractButton* back_;
    QLabel* label_ = nullptr;
    QString title_;
};

// A text-and-chevron link that reads "رجوع" in the colour it is given.
class QuizBackLink : public PaintedButton {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    QuizBackLink(ColorOf color, int weight, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorOf color_;
    int weight_;
};

// Equal segments on a track with a raised thumb that slides to the selected one. A tap on a
// segment reports its index, selected or not; the owner maps indexes to values. One Tab stop:
// the arrows move between the segments as the text runs, Enter or Space reports the one reached.
class QuizSegmentedTrack : public QWidget {
    Q_OBJECT
public:
    QuizSegmentedTrack(QStringList labels, int selected, std::function<void(int)> onChange, QWidget* parent = nullptr);
    void setLabels(QStringList labels);
    // What a screen reader says for each segment where the drawn label is short ("10" questions);
    // none: the labels.
    void setSpokenLabels(QStringList spoken);
    void setSelected(int index);
    int selected() const { return selected_; }
    QStringList labels() const { return labels_; }
    // The segment the keyboard is on.
    int keyboardIndex() const { return keyIndex_; }
    // The thumb's position in segments (animated towards selected()).
    double thumbPosition() const { return thumb_; }
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void pick(int index);
    QStringList labels_;
    QStringList spoken_;
    int selected_ = 0;
    int keyIndex_ = 0;
    // The focus came by the keyboard: the segment reached is outlined (a click shows none).
    bool keyFocus_ = false;
    double thumb_ = 0;
    platform::TweenRunner slide_{this};
    std::function<void(int)> onChange_;
};

// The typed face of the track: options are (value, label) pairs; the first option whose value
// equals the selected one is shown selected, the first when none does.
template <typename T>
class QuizSegmentedControl {
public:
    using Options = QList<QPair<T, QString>>;
    static QuizSegmentedTrack* make(Options options, const T& selected, std::function<void(T)> onChange,
                                    QWidget* parent = nullptr) {
        QStringList labels;
        for (const auto& o : options) labels << o.second;
        return new QuizSegmentedTrack(labels, indexOf(options, selected),
                                      [options, onChange](int i) {
                                          if (i >= 0 && i < options.size()) onChange(options[i].first);
                                      },
                                      parent);
    }
    static int indexOf(const Options& options, const T& value) {
        for (int i = 0; i < options.size(); ++i)
            if (options[i].first == value) return i;
        return 0;
    }
};

// 56 high, a violet gradient, the icon and the label in white.
class QuizGradientButton : public PaintedButton {
    Q_OBJECT
public:
    QuizGradientButton(QString label, QString icon = {}, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
};

}  // namespace app
