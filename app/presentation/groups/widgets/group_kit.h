#pragma once
// Small pieces the group screens share: a pill button, a removable root chip, the painted list
// of roots to pick from (fast over the whole dictionary), the collapsible section of the group
// sheet, a flow of wrapping chips and the parts of the sheet that asks before a removal.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "platform/registry/rx.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace app {

class FormField;

// A text style's font, in the theme's families where the style names none.
QFont groupFont(const TextStyle& style, const ThemeData& theme);

// A rounded button drawn in theme colours read at paint time.
class PillButton : public PaintedButton {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    enum class Look { filled, outlined };
    PillButton(QString text, Look look, ColorOf accent, ColorOf ink, int height = 48, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {64, height_}; }
    // A spinner replaces the text while busy.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    ColorOf accent_, ink_;
    int height_;
    bool busy_ = false;
    int spin_ = 0;
};

// The sheet that asks before a removal, from the bottom on the theme's surface; build makes its
// content, with the picture on top and the two buttons at its end.
void showRemovalSheet(std::function<QWidget*()> build);
QLabel* removalPicture();
// The red button that removes, and the one that goes back: it closes the sheet.
struct RemovalButtons {
    QString removeName, backName;  // object names
    PillButton::ColorOf backAccent, backInk;
    std::function<void()> onRemove;
};
QHBoxLayout* removalButtons(QWidget* sheet, RemovalButtons buttons);

// A chip with a root (or any short text) in the accent colour and a close mark that removes it;
// its border darkens under the pointer.
class RemovableChip : public PaintedButton {
    Q_OBJECT
public:
    static constexpr int kCloseSize = 18;
    explicit RemovableChip(QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Children laid in rows that wrap, right to left, spacing apart.
class GroupChipFlow : public QWidget {
    Q_OBJECT
public:
    explicit GroupChipFlow(int hSpacing = 8, int vSpacing = 8, QWidget* parent = nullptr);
    void add(QWidget* chip);
    void clear();
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), 1))}; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;

private:
    int place(int width, bool apply) const;
    QList<QWidget*> chips_;
    int h_, v_;
};

// The candidate roots of a picker: the whole list filtered by a plain substring, each row marked
// picked, held already (disabled, "موجود") or free.
class RootPickModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { pickedRole = Qt::UserRole + 1, heldRole };
    explicit RootPickModel(QObject* parent = nullptr);
    void setRoots(QStringList roots);
    void setQuery(const QString& query);
    void setPicked(QSet<QString> picked);
    void setHeld(QSet<QString> held);
    const QString& query() const { return query_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QString rootAt(int row) const;
    int totalCount() const { return int(all_.size()); }

private:
    void refilter();
    QStringList all_;
    QList<int> shown_;
    QString query_;
    QSet<QString> picked_, held_;
};

class RootPickList : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    explicit RootPickList(QWidget* parent = nullptr);
    RootPickModel* pickModel() const { return model_; }
    // The text over an empty list: "لا توجد نتائج" with a query, else "جاري التحميل...".
    QString emptyText() const;

signals:
    void rootActivated(const QString& root);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    RootPickModel* model_;
};

// A titled section of the group sheet that opens and closes.
class SheetSection : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        int index = 0;
        QString title;
        std::function<bool()> hasValue;          // read inside a tracking scope
        std::function<QWidget*()> summary;       // shown closed with a value
        std::function<void()> onClear;
        std::function<void()> onHeaderTap;       // after the open section changed (the whole row)
        std::function<void()> onExpand;          // the section's own expand action
        std::function<std::optional<QString>()> error;
        QWidget* editor = nullptr;               // kept alive while closed
        bool drawHeader = true;
    };
    SheetSection(Spec spec, platform::Rx<int>* expanded, QWidget* parent = nullptr);
    int index() const { return spec_.index; }
    QWidget* editor() const { return spec_.editor; }
    QAbstractButton* headerButton() const { return header_; }
    QAbstractButton* clearButton() const { return clear_; }
    QLabel* errorLabel() const { return error_; }
    bool isOpen() const;
    void tapHeader();

private:
    void refresh();
    Spec spec_;
    platform::Rx<int>* expanded_;
    QAbstractButton* header_ = nullptr;
    QAbstractButton* clear_ = nullptr;
    QWidget* summaryHost_ = nullptr;
    QVBoxLayout* summaryLayout_ = nullptr;
    QLabel* error_ = nullptr;
};

// The sheet's summaries of a chosen icon (white on the accent) and colour (a filled circle).
QWidget* groupIconSummary(const QString& iconName);
QWidget* groupColorSummary(const QString& colorText);
// A small muted line, right aligned.
QLabel* mutedLine(const QString& text);

// The root-picking parts of a column, top to bottom: the search field, the picked roots as
// removable chips with a gap under them, the framed list of candidates and the count line.
struct RootPickerParts {
    // The parts' object names (chip: each chip's).
    struct Names {
        QString search, chips, chip, frame, count;
    };
    FormField* search = nullptr;
    GroupChipFlow* chips = nullptr;
    QWidget* chipsGap = nullptr;
    QFrame* frame = nullptr;
    RootPickList* list = nullptr;
    QLabel* count = nullptr;
    QString chipName;

    // Adds the parts to the column; the frame takes frameStretch of the column's room.
    static RootPickerParts addTo(QVBoxLayout* column, const Names& names, int frameStretch = 0);
    // From now on the chips, the list's marks and the count follow picked; a chip's tap toggles its root.
    void followPicks(std::function<QList<QString>()> picked, std::function<void(const QString&)> toggle) const;
};

}  // namespace app
