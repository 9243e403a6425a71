#pragma once
// A plain search line that opens the typed root on its own page; the roots tab's full search
// field with suggestions comes with that tab.

#include <QWidget>

class QLineEdit;

namespace app {

class RootSearchLine : public QWidget {
    Q_OBJECT
public:
    explicit RootSearchLine(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QSize sizeHint() const override;
    // Opens the typed root (nothing for blank text).
    void submit();

private:
    QLineEdit* field_;
};

}  // namespace app
