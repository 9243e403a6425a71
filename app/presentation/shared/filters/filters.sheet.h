#pragma once
// The editor of a root's verse filters: a scrolling column of collapsible sections (forms,
// advanced classification, search range, context) that write every change into the working
// copy of its FiltersController; the host decides what becomes of it. FiltersSheet is that body
// as a bottom sheet with its title row and apply button.

#include "app/data/models/offline/root_search_result.model.h"

#include <QHash>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace platform {
class WheelPicker;
}

namespace app {

class FiltersController;

class FiltersBody : public QWidget {
    Q_OBJECT
public:
    struct Options {
        RootSearchResult result;
        std::optional<QString> controllerTag;
        std::function<void()> onApply;  // shows the apply button when given
        std::function<void()> onClose;
        std::function<void()> onPickConjugations;
        bool showHeader = false;
        QMargins contentInsets;
    };
    explicit FiltersBody(Options options, QWidget* parent = nullptr);
    ~FiltersBody() override;

    FiltersController* controller() const;
    QPushButton* applyButton() const { return apply_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // Builds the column again now (changes rebuild it on the next turn of the event loop).
    void rebuild();
    bool isRoot() const;
    // Test and keyboard hooks: the header row of section n, the wheel of a key.
    QWidget* sectionHeader(int n) const;
    platform::WheelPicker* wheel(const QString& key) const;
    QLineEdit* contextField() const { return context_; }
    QSize sizeHint() const override;

    // The form chips' toggles, with their confirmation; the clear action of section 3.
    QCoro::Task<> toggleForm(QString form, bool noun);
    QCoro::Task<> clearAdvanced();

private:
    void scheduleRebuild();
    QWidget* buildFilterHeader(int n, const QString& title, bool hasData, std::function<void()> clear,
                               QStringList summary, QWidget* extra = nullptr);
    QWidget* buildMorphologicalFormsSection();
    QWidget* buildAdvanceFilter();
    QWidget* buildRangeSection();
    QWidget* buildContextSection();
    platform::WheelPicker* buildRangePicker(const QString& key, const QStringList& items, std::function<void(int)> onSelect,
                                            int start, Qt::Alignment alignment, QPointer<platform::WheelPicker>* slot);
    QWidget* lockedBox(const QString& message, std::function<void()> onTap);
    QCoro::Task<> pickConjugationsInSheet();

    Options o_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QPushButton* apply_ = nullptr;
    QHash<QString, QPointer<platform::WheelPicker>> wheels_;
    QHash<QString, QPointer<platform::WheelPicker>> reusable_;
    QPointer<QLineEdit> context_;
    bool queued_ = false;
};

class FiltersSheet : public QWidget {
    Q_OBJECT
public:
    explicit FiltersSheet(RootSearchResult result, QWidget* parent = nullptr);
    FiltersBody* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FiltersBody* body_;
};

}  // namespace app
