#pragma once
// The journey's small pills in the primary colour: a tinted label (a meaning's source, with a
// chevron when it opens the picker) or a filled one with a leading eye (the reveal covers). A
// pill with an action reacts to the pointer with a ripple and runs it on a click.

#include <QString>
#include <QWidget>

#include <functional>

namespace app {

class TapRipple;

class JourneyPill : public QWidget {
    Q_OBJECT
public:
    // icon: drawn after the text, except "eye", which leads.
    JourneyPill(QString text, QString icon, bool filled, std::function<void()> onTap, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QString icon() const { return icon_; }
    bool hasAction() const { return bool(onTap_); }
    TapRipple* ripple() const { return ripple_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TapRipple* ripple_;
    QString text_, icon_;
    bool filled_;
    std::function<void()> onTap_;
};

}  // namespace app
