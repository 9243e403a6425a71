#pragma once
// The controls at the top of the root index: the search field (a rounded box with a magnifier
// and a clear button, outlined while focused) and, in the split and desk arrangements, the
// 56-high toolbar that puts the dense deck chip over the groups column beside the search field.

#include "app/presentation/root_index/index_arrangement.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace app {

class RootIndexController;

class RootSearchField : public QWidget {
    Q_OBJECT
public:
    RootSearchField(QString hint, std::function<void(const QString&)> onChanged, std::function<void()> onClear,
                    QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    bool showsClear() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
    QToolButton* clear_;
};

// The search field bound to the controller's query both ways.
RootSearchField* indexSearchField(std::shared_ptr<RootIndexController> controller, QString hint, QWidget* parent = nullptr);

class IndexToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kSearchMaxWidth = 560;
    IndexToolbar(std::shared_ptr<RootIndexController> controller, IndexLayout layout, RootSearchField* search,
                 QWidget* parent = nullptr);
    QWidget* deckBox() const { return deckBox_; }

private:
    QWidget* deckBox_;
};

}  // namespace app
