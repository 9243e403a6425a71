#pragma once
// The details of a selected node: a tall panel beside the canvas on wide layouts, a compact card
// over it on narrow ones. It keeps no state: it is rebuilt from the graph controller whenever a
// node opens or closes or loading starts or ends, so the toggle follows the node.

#include "app/data/models/map/graph_node.model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace app {

class GenericGraphController;

class MapNodeDetails : public QWidget {
    Q_OBJECT
public:
    struct Options {
        GenericGraphController* controller = nullptr;
        GraphNodePtr node;
        std::function<void()> onClose;
        std::optional<QString> hint;
        bool compact = false;
    };
    explicit MapNodeDetails(Options options, QWidget* parent = nullptr);

    const GraphNodePtr& node() const { return o_.node; }
    bool isCompact() const { return o_.compact; }
    QPushButton* toggleButton() const { return toggle_; }
    QPushButton* openRootButton() const { return openRoot_; }
    QWidget* closeButton() const { return close_; }
    // Every text it shows, in order (for tests and reading aloud).
    QStringList texts() const;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return o_.compact; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    QWidget* panel();
    QWidget* card();
    QStringList relationLines(bool card) const;
    QPushButton* toggleButton(bool compact);
    QPushButton* openRootButton(const QString& root, bool compact);

    Options o_;
    QPointer<GenericGraphController> controller_;
    QWidget* content_ = nullptr;
    QVBoxLayout* frame_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* openRoot_ = nullptr;
    QWidget* close_ = nullptr;
};

}  // namespace app
