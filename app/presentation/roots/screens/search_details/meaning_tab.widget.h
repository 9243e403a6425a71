#pragma once
// The meaning tab of a root's page ("الشرح"): the definition from one source as safe Markdown,
// the reference row with the source picker, the text-size tools and the compare button, the
// semantic field when the built-in synonyms source is the shown one, the notice on roots tied to
// divine attributes and the root's topic groups as chips. The tab keeps no state of its own: the
// roots controller owns the definitions, and the page owns the picked source.

#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/widgets/kit_button.widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace app {

class RootsController;
class DefinitionMarkdownView;
class SemanticFieldView;
class AppChip;

// The definition shown while no source is picked: the stored default source's, else the
// preferred rule's.
std::optional<RootDefinitionModel> primaryDefinition(const RootsController& controller);
// For none the primary definition, else the first of that slug.
std::optional<RootDefinitionModel> shownDefinition(const RootsController& controller, const std::optional<QString>& slug);

using PickSource = std::function<void(std::optional<QString>)>;

// Opens the definitions picker for the controller's definitions and returns at once; nothing
// without definitions. Picking the primary source picks none.
void openSourcePicker(RootsController* controller, PickSource onPick, std::optional<QString> picked);

// The chips of a root's ordered topic groups: wrapped, or one scrolling row that bleeds by
// `bleed` past the text margins on both sides.
QWidget* buildTopicGroupChips(const QList<RootTopicRoot>& groups, std::function<void(const RootTopicRoot&)> onOpen,
                              bool wrap, int bleed = 0);

class SourcePickerPill : public QAbstractButton {
    Q_OBJECT
public:
    SourcePickerPill(QString label, bool pinned, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QString label_;
    class Label;
    Label* labelView_;
};

class DefinitionTools : public QWidget {
    Q_OBJECT
public:
    explicit DefinitionTools(bool pinned, QWidget* parent = nullptr);
    KitButton* smaller() const { return smaller_; }
    KitButton* larger() const { return larger_; }

private:
    KitButton* smaller_;
    KitButton* larger_;
};

class CompareSourcesButton : public QWidget {
    Q_OBJECT
public:
    CompareSourcesButton(bool pinned, std::function<void()> onTap, QWidget* parent = nullptr);
    KitButton* button() const { return button_; }

private:
    KitButton* button_;
};

class ReferenceRow : public QWidget {
    Q_OBJECT
public:
    ReferenceRow(RootsController* controller, std::optional<QString> picked, PickSource onPick, bool pinned,
                 std::function<void()> onCompare = {}, QWidget* parent = nullptr);
    void setPicked(std::optional<QString> picked);
    SourcePickerPill* pill() const { return pill_; }
    DefinitionTools* tools() const { return tools_; }
    CompareSourcesButton* compare() const { return compare_; }
    // The pill's label for the controller's definitions and the picked slug.
    static QString labelFor(const RootsController& controller, const std::optional<QString>& picked);

private:
    void refreshLabel();
    RootsController* controller_;
    std::optional<QString> picked_;
    PickSource onPick_;
    SourcePickerPill* pill_;
    DefinitionTools* tools_;
    CompareSourcesButton* compare_ = nullptr;
};

class MeaningTabBody : public QWidget {
    Q_OBJECT
public:
    enum class Block { semanticField, notice, skeleton, text };
    static constexpr int kBleed = 24;
    struct Options {
        bool twoPane = false;
        std::optional<QString> picked;
        PickSource onPick;
        // Given only when the layout has room for a topic column.
        std::function<void(QWidget*, const RootTopicRoot&)> onOpenTopic;
        // Side room the body keeps around its text: the topic chips row runs through it.
        int bleed = 0;
    };
    MeaningTabBody(std::optional<RootSearchResult> entry, RootsController* controller, Options options,
                   QWidget* parent = nullptr);

    void setPicked(std::optional<QString> picked);
    void setOpenTopic(std::function<void(QWidget*, const RootTopicRoot&)> onOpenTopic);
    const std::optional<RootSearchResult>& entry() const { return entry_; }
    bool twoPane() const { return o_.twoPane; }

    Block block() const { return state_.block; }
    QString bannerText() const { return state_.banner; }
    QString blockText() const { return state_.text; }
    bool showsOrnament() const { return state_.ornament; }
    DefinitionMarkdownView* definitionView() const { return view_; }
    SemanticFieldView* semanticField() const { return semantic_; }
    ReferenceRow* referenceRow() const { return reference_; }
    QWidget* noticeCard() const { return notice_; }
    QList<AppChip*> topicChips() const;
    QList<RootTopicRoot> topicGroups() const { return groups_; }
    void openTopic(const RootTopicRoot& group);

private:
    struct State {
        Block block = Block::text;
        QString banner;
        QString text;
        double size = 18;
        bool ornament = false;
        bool operator==(const State&) const = default;
    };
    State compute() const;
    void refreshBlock(bool force = false);
    QWidget* padded(QWidget* child) const;

    std::optional<RootSearchResult> entry_;
    RootsController* controller_;
    Options o_;
    State state_;
    bool built_ = false;
    QList<RootTopicRoot> groups_;
    QVBoxLayout* blockColumn_ = nullptr;
    ReferenceRow* reference_ = nullptr;
    DefinitionMarkdownView* view_ = nullptr;
    SemanticFieldView* semantic_ = nullptr;
    QWidget* notice_ = nullptr;
    QWidget* chips_ = nullptr;
};

}  // namespace app
