#pragma once
// The root index on its own page ("/root-index-page").

#include <QWidget>

namespace app {

class RootIndexPage : public QWidget {
    Q_OBJECT
public:
    explicit RootIndexPage(QWidget* parent = nullptr);
};

}  // namespace app
