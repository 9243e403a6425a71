#pragma once
// Choosing a group's icon: the sheet "اختيار شعار الهدف" with a search over the whole set, and
// the icon row of the group sheet (a few quick icons and "المزيد" in a bottom sheet, the whole
// grid inline in a dialog or side panel).

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/groups/widgets/icon_picker_grid.widget.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <QStringList>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace platform {
class DraggableSheet;
}

namespace app {

class FormField;

// What the icon row needs of the group sheet's controller: its chosen icon name and the one way
// to change it. The group sheet's controller implements it and is registered while the sheet is
// open; the row finds it there unless it is handed one.
class GroupIconChoice {
public:
    virtual ~GroupIconChoice() = default;
    virtual const platform::Rx<std::optional<QString>>& chosenGroupIcon() const = 0;
    // Sets the name and clears the sheet's icon error.
    virtual void setGroupIcon(const QString& name) = 0;
};

class IconGridBottomSheet : public QWidget {
    Q_OBJECT
public:
    // The sheet
    static constexpr double kInitialExtent = 0.70, kMinExtent = 0.50, kMaxExtent = 0.95;
    static constexpr double kTopRadius = 24;
    static constexpr int kColumns = 4;
    static constexpr int kSide = 16, kTop = 10, kGap = 12, kTileSpacing = 8;
    // A bottom sheet is at most this wide, as the toolkit's are: a wide window centres the
    // content rather than stretching four tiles across it.
    static constexpr int kMaxContentWidth = 640;
    static constexpr double kWheelStepPx = 120;  // one wheel notch grows the sheet by this much

    explicit IconGridBottomSheet(std::optional<QString> initialIcon = {}, QWidget* parent = nullptr);

    // Shows the sheet as a modal bottom sheet; the chosen name, or none when closed without one.
    static QCoro::Task<std::optional<QString>> open(std::optional<QString> initialIcon = {});
    // The names a query keeps, in set order: all for a blank query, else those whose label holds
    // the trimmed text exactly as typed (no folding, the names themselves not searched).
    static QStringList filterIcons(const QString& query);

    QString query() const { return query_; }
    void setQuery(const QString& text);
    std::optional<QString> selectedIcon() const { return selectedIcon_; }
    IconPickerGrid* grid() const { return grid_; }
    FormField* searchField() const { return field_; }
    QAbstractButton* closeButton() const { return close_; }
    platform::DraggableSheet* draggable() const { return sheet_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void choose(const QString& name);

    std::optional<QString> selectedIcon_;
    QString query_;
    bool built_ = false;
    bool bottom_ = true;
    FormField* field_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    IconPickerGrid* grid_ = nullptr;
    platform::DraggableSheet* sheet_ = nullptr;
};

// One button of the compact icon row: an icon over a short label.
class IconRowButton : public PaintedButton {
    Q_OBJECT
public:
    // The row's buttons
    static constexpr double kIconSize = 22;
    static constexpr double kLabelSize = 11;
    static constexpr double kTintAlpha = 0.08;
    static constexpr double kRadius = 12;
    static constexpr double kGap = 4;
    static constexpr int kHeight = 64;

    enum class Kind { quick, more, selectedMore };
    IconRowButton(Kind kind, QString name, bool selected, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    bool isSelected() const { return selected_; }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QString name_;
    bool selected_;
};

class AllIconSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInlineTileWidth = 88;
    static constexpr int kRowSpacing = 6;

    // choice: the group sheet's controller; none: the one registered as GroupIconChoice.
    explicit AllIconSelector(QStringList quickIcons, GroupIconChoice* choice = nullptr, QWidget* parent = nullptr);
    // The quick icons of the group sheet.
    static QStringList defaultQuickIcons();

    bool showsInlineGrid() const { return grid_ != nullptr; }
    IconPickerGrid* inlineGrid() const { return grid_; }
    QList<IconRowButton*> rowButtons() const { return buttons_; }
    // The row's last button (more or selected-more); none with the inline grid.
    IconRowButton* moreButton() const { return buttons_.isEmpty() ? nullptr : buttons_.last(); }

protected:
    bool event(QEvent* e) override;

private:
    void rebuild();
    void pick(const QString& name);
    void openSheet(std::optional<QString> initial);

    QStringList quickIcons_;
    GroupIconChoice* choice_;
    bool watching_ = false;
    AppSheetPresentation builtFor_ = AppSheetPresentation::bottom;
    QWidget* body_ = nullptr;
    IconPickerGrid* grid_ = nullptr;
    QList<IconRowButton*> buttons_;
};

}  // namespace app
