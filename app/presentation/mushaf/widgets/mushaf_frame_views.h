#pragma once
// The frame elements as views: the surah header band, the seam between pages and the
// placeholder of a page that is not ready.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QWidget>

namespace app {

class MushafColorConfigService;

class MushafSurahHeader : public QWidget {
public:
    MushafSurahHeader(QString ligature, QString name, MushafPageTheme theme, QWidget* parent = nullptr);
    void setTheme(const MushafPageTheme& theme);
    QSize sizeHint() const override { return {420, 56}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString ligature_;
    QString name_;
    MushafPageTheme theme_;
};

// The 30 px seam between two pages, in the paper colour: a hairline, a diamond and a hairline.
class MushafPageSeam : public Hairline {
public:
    explicit MushafPageSeam(MushafColorConfigService* config, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {420, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MushafColorConfigService* config_;
};

class MushafPagePlaceholder : public QWidget {
public:
    explicit MushafPagePlaceholder(MushafPageTheme theme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MushafPageTheme theme_;
};

}  // namespace app

namespace app {

class QuranService;

// The khatma bookmark of a page: filled when the bookmark is on this page; a tap moves the
// bookmark here, or clears it when it is already here.
class MushafKhatmaButton : public QWidget {
public:
    static constexpr int kSide = 24 + 2 * 7;

    MushafKhatmaButton(int page, MushafPageTheme theme, QuranService* quran, QWidget* parent = nullptr);
    bool marked() const;
    void setTheme(const MushafPageTheme& theme);
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent*) override;
    // The press is the button's: the header under it would open the navigation sheet too.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    int page_;
    MushafPageTheme theme_;
    QuranService* quran_;
};

}  // namespace app
