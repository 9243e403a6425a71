#pragma once
// A covered answer of a flashcard: a titled block whose answer is laid out from the start under
// a cover that fills it exactly, so uncovering changes no layout. The cover blurs the real answer
// beneath it (opaque in the surface colour while transparency is removed) and fades out when the
// section is revealed.

#include "platform/views/ticker.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace app {

class RevealCover;

// A reveal section's title row: a dot at the start side, in the accent once the section is done,
// and at the end a check that fades in as it becomes done.
class RevealSectionHead : public QWidget {
public:
    RevealSectionHead(QColor accent, bool done);
    void setDone(bool done);

protected:
    void paintEvent(QPaintEvent*) override;
    // What a row shows at the end until it is done; the check's opacity is `check`.
    virtual void paintUntilDone(QPainter&, bool /*rtl*/, double /*cy*/, double /*check*/) {}
    QColor accent() const { return accent_; }

private:
    QColor accent_;
    bool done_;
    double check_;
    platform::TweenRunner runner_{this};
};

class RevealSection : public QWidget {
    Q_OBJECT
public:
    RevealSection(const QString& title, bool revealed, std::function<void()> onReveal, QWidget* content, QColor accent,
                  QWidget* parent = nullptr);
    void setRevealed(bool revealed);
    bool isRevealed() const { return revealed_; }
    QWidget* content() const { return content_; }
    QWidget* answerArea() const { return area_; }
    RevealCover* cover() const { return cover_; }
    QString title() const { return title_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class TitleRow;
    QString title_;
    bool revealed_;
    QWidget* area_;
    QWidget* content_;
    RevealCover* cover_;
    TitleRow* titleRow_;
};

// The cover: a tinted blur of the answer under it, or the opaque surface.
class RevealCover : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 9;
    RevealCover(QWidget* answer, QString label, QColor accent, std::function<void()> onTap, QWidget* parent);
    // Whether the blurred picture of the answer is ready (always true while opaque).
    bool isBlurReady() const;
    bool isOpaque() const;
    double opacity() const { return opacity_; }
    QString label() const { return label_; }
    void fadeOut();
    const QImage& blurred() const { return blurred_; }
    // Grabs and blurs the answer now (it is also done after every resize).
    void refreshBlur();
    // Does now a blur that a resize has queued, so that a picture of the card taken next shows it.
    void settleBlur();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void scheduleBlur();
    void paintLook(QPainter& p, double opacity) const;
    QPointer<QWidget> answer_;
    QString label_;
    QColor accent_;
    std::function<void()> onTap_;
    QImage blurred_;
    QSize blurredFor_;
    // The cover fully shown, drawn once for what it shows (its size, blur and colours).
    QPixmap look_;
    QString lookKey_;
    bool blurQueued_ = false;
    double opacity_ = 1;
    platform::TweenRunner fade_{this};
};

}  // namespace app
