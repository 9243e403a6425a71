#pragma once
// The page a shell tab shows while its feature is not part of the app yet: its name and a plain
// word that it is still to come, so that nothing looks finished that is not.

#include <QWidget>

namespace app {

class ComingTabPage : public QWidget {
    Q_OBJECT
public:
    ComingTabPage(QString title, QString message, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString message() const { return message_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_, message_;
};

}  // namespace app
