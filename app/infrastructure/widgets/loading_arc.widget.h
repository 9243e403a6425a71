#pragma once
// A turning arc in the primary colour while a list of the root page loads (groups, a topic's
// roots).

#include <QString>
#include <QWidget>

namespace platform {
class Ticker;
}

namespace app {

class LoadingArc : public QWidget {
    Q_OBJECT
public:
    explicit LoadingArc(QString objectName = QStringLiteral("loadingArc"), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    platform::Ticker* ticker_;
};

}  // namespace app
