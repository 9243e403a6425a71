#pragma once
// The root index's keyboard model: the three cursor columns that list-like panels register in
// and hop between, the scope that hands the columns to every panel, the 150 ms rest before a
// panel acts on its cursor, the index-wide keys, and the focusable wrapper of tiles and labels.

#include "app/presentation/root_index/models/root_index_models.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>



namespace app {

class RootIndexController;

// At most one focus node per column.
class IndexCursorColumns : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void registerNode(IndexCursorColumn column, QWidget* node);
    // Leaves a later panel's registration alone.
    void unregisterNode(IndexCursorColumn column, QWidget* node);
    QWidget* nodeAt(IndexCursorColumn column) const { return nodes_.value(column); }
    // Focuses the next usable column after `from` (before it when backward), passing over empty
    // ones; false past either end.
    bool hop(IndexCursorColumn from, bool forward);

private:
    QMap<IndexCursorColumn, QPointer<QWidget>> nodes_;
};

// Publishes one column registry to every panel below its host.
class IndexCursorScope {
public:
    static void install(QWidget* host, IndexCursorColumns* columns);
    // The registry of the nearest scope above w, or none outside one.
    static IndexCursorColumns* maybeOf(const QWidget* w);
};

// One pending one-shot timer on the platform clock.
class IndexCursorIdle {
public:
    static constexpr qint64 kRestMs = 150;
    IndexCursorIdle();
    ~IndexCursorIdle();
    void schedule(std::function<void()> action);
    void cancel();
    bool isPending() const { return timer_.has_value(); }

private:
    std::unique_ptr<QObject> context_;
    std::optional<quint64> timer_;
};

// The index-wide keys (search, Escape, reload, next and previous group) over the content it
// wraps, and the claim of keyboard focus while the pointer is over the index and nothing else
// holds the focus.
class IndexShortcuts : public QWidget {
    Q_OBJECT
public:
    IndexShortcuts(std::shared_ptr<RootIndexController> controller, QLineEdit* searchField, QWidget* content,
                   QWidget* parent = nullptr);
    ~IndexShortcuts() override;

    void setDesk(bool desk) { desk_ = desk; }
    void setSearchField(QLineEdit* field) { search_ = field; }
    QWidget* node() const { return node_; }

    // Applies one key press; true when the index handled it.
    bool handleKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void focusSearch();
    bool escape();
    // Whether Escape would close something of the index now.
    bool escapeWouldAct() const;
    bool concerns(QWidget* focused) const;

    std::shared_ptr<RootIndexController> controller_;
    QPointer<QLineEdit> search_;
    QWidget* node_;
    bool desk_ = false;
};

// Makes a tile or a label focusable and activatable from the keyboard (Enter, Space), with a
// ring over it only while the keyboard drives the app.
class IndexFocusable : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRingWidth = 2.5;
    IndexFocusable(std::function<void()> onActivate, QWidget* child, QString semanticLabel = {}, double borderRadius = 12,
                   std::optional<QColor> focusColor = {}, QWidget* parent = nullptr);
    bool showsRing() const { return showRing_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void follow();
    class Ring;
    std::function<void()> onActivate_;
    QWidget* child_;
    Ring* ring_;
    double radius_;
    std::optional<QColor> color_;
    bool showRing_ = false;
};

}  // namespace app
