#pragma once
// A word-and-image photo: laid out as wide as its box and twice as tall, scaled to cover, and
// clipped to the box so that it shows the upper half (list tiles) or the lower half (the deck's
// plate). While it loads, when it fails, and for an address that may not be fetched, a tinted
// fallback with a picture icon stands in.

#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

namespace app {

// Paints the photo (or its fallback) into the rectangle; the fetch starts on the first paint.
void paintWordImagePhoto(QPainter& p, const QRectF& box, const QString& url, bool lowerHalf);

class WordImagePhoto : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFallbackIcon = 32;

    WordImagePhoto(QString url, bool lowerHalf, QWidget* parent = nullptr);
    QString url() const { return url_; }
    bool showsFallback() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString url_;
    bool lowerHalf_;
};

}  // namespace app
