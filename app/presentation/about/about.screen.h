#pragma once
// The About screen of route "/about": the app with its version chip, what it does, its features,
// the works and data it ships with their licences and links, the maker's links and accounts, and
// a way to share the app.

#include <QWidget>

class QLabel;

namespace app {

class AboutController;

class AboutScreen : public QWidget {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget* parent = nullptr);
    QLabel* versionChip() const { return chip_; }

    static constexpr const char kRouteName[] = "/about";

private:
    AboutController* controller_;
    QLabel* chip_ = nullptr;
};

}  // namespace app
