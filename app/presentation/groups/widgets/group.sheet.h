#pragma once
// The group sheet's view: the title row with close or delete, the collapsible sections of plain
// group, edit and goal mode (name, description, roots source, icon, colour; in goal mode the
// goal's source and the topic flow), the surah/juz/topic wheel, the roots picker and Save. It
// draws the registered GroupSheetController and forwards every tap to it.

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace platform {
class RebuildBox;
class WheelPicker;
}

namespace app {

class FormField;
class GroupSheetController;
class PillButton;
class QuranSurah;
class RootPickList;

class GroupSheet : public QWidget {
    Q_OBJECT
public:
    // The sheet
    static constexpr int kSidePadding = 24;
    static constexpr int kPanelTop = 18;
    static constexpr int kSectionGap = 16;
    // The wheel
    static constexpr int kWheelHeight = 150;
    static constexpr int kWheelRow = 30;
    static constexpr int kWheelBand = 35;
    static constexpr double kWheelDiameterRatio = 2;
    static constexpr double kWheelPerspective = 0.009;
    // The roots picker
    static constexpr int kPickerListHeight = 200;
    // The swatches
    static constexpr int kSwatchSize = 40;
    static constexpr int kSwatchGap = 12;
    // Goal mode
    static constexpr int kMyGroupsMaxHeight = 220;
    static constexpr int kIndexListMaxHeight = 200;
    static constexpr int kTypeListMaxHeight = 250;
    static constexpr int kTopicListMaxHeight = 200;
    static constexpr double kListRadius = 20;

    explicit GroupSheet(GroupSheetController* controller, QWidget* parent = nullptr);

    QString titleText() const;
    PillButton* saveButton() const { return save_; }
    QAbstractButton* endButton() const;
    // The sections on show, in order (their indexes as the mode gives them).
    QList<QWidget*> sections() const;
    QWidget* section(int index) const;
    // The wheel and the roots picker of the open layout, when shown.
    platform::WheelPicker* wheel() const;
    RootPickList* rootsList() const;
    FormField* rootsSearch() const;
    // The surah list the wheel and the summaries read (empty until the mushaf has loaded it).
    static QList<QuranSurah> surahs();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildTitle();
    QWidget* buildBody();
    QWidget* buildFixedSections();
    QWidget* buildGoalLayout();
    QWidget* buildSourceSelector();
    QWidget* buildMyGroupsList();
    QWidget* buildTopicSelectionFlow();
    QWidget* buildWheelPicker();
    QWidget* buildRootsPicker();
    QWidget* buildIconEditor();
    QWidget* buildColorEditor();
    QWidget* nameEditor(bool plain);
    QWidget* descriptionEditor();
    // A closed section's value.
    static QWidget* selectedChip(QString text);
    // The sections a plain group and a goal share, at their place in the sheet.
    QWidget* nameSection(int index, const QString& title, bool plain);
    QWidget* descriptionSection(int index, const QString& title);
    QWidget* iconSection(int index, const QString& title);
    QWidget* colorSection(int index, const QString& title);
    void confirmDelete();
    void placeForPresentation();

    GroupSheetController* c_;
    platform::RebuildBox* title_ = nullptr;
    platform::RebuildBox* body_ = nullptr;
    PillButton* save_ = nullptr;
    QWidget* grabber_ = nullptr;
    QWidget* scroll_ = nullptr;
    bool placed_ = false;
};

}  // namespace app
