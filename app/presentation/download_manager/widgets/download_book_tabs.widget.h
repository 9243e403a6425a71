#pragma once
// The books section's tab bar: one tab per book type on a pill-shaped track; the selected tab is
// a raised pill outlined in the section's accent. Tabs switch by click, or by the arrow keys and
// Home and End while the bar has the focus.

#include "app/data/models/downloads/download_section.model.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace app {

class DownloadBookTabBar : public QWidget {
    Q_OBJECT
public:
    DownloadBookTabBar(QStringList labels, DownloadSection section, std::function<void(int)> onSelect, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const { return current_; }
    const QStringList& labels() const { return labels_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QList<QRect> tabRects() const;
    QStringList labels_;
    DownloadSection section_;
    std::function<void(int)> onSelect_;
    int current_ = 0;
};

}  // namespace app
