#pragma once
// The app's root search box: a bar that opens a suggestion view over the window. The view lists
// the recent searches (under two characters), the matching Quran words, or, in the main form,
// root cards. The owner supplies the text, the source of matches and what a choice does; the
// field itself records nothing.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;

namespace app {

class IconButton;
class SearchSuggestionsView;

// The text of one search field and whether its view is open; owned by the field's owner.
class SearchTextController : public QObject {
    Q_OBJECT
public:
    explicit SearchTextController(QObject* parent = nullptr) : QObject(parent) {}
    QString text() const { return text_; }
    void setText(const QString& text);
    bool isOpen() const { return open_; }
    // Asks the field to open or close its view (the field answers through setOpen).
    void openView() { emit openRequested(); }
    void closeView() { emit closeRequested(); }
    void setOpen(bool open) { open_ = open; }

signals:
    void textChanged(const QString& text);
    void openRequested();
    void closeRequested();

private:
    QString text_;
    bool open_ = false;
};

class SearchField : public QWidget {
    Q_OBJECT
public:
    using Suggestions = std::function<QCoro::Task<QList<QuranWord>>(QString)>;
    struct Options {
        SearchTextController* controller = nullptr;  // borrowed
        std::function<void(QString, WordCategory)> onSelected;
        Suggestions suggestions;
        std::function<void()> onClear;
        bool showClear = false;
        // The magnifier's tint; on-surface-variant when none.
        std::function<QColor(const ThemeData&)> color;
        bool isMain = false;
        // What the main form's index shortcut opens.
        std::function<void()> onIndex;
    };

    explicit SearchField(Options options, QWidget* parent = nullptr);
    ~SearchField() override;

    void setShowClear(bool show);
    bool isMain() const { return options_.isMain; }
    const QString& savedPrefix() const { return prefix_; }
    SearchTextController* controller() const { return controller_.data(); }

    // Tapping the bar: opens the view over the window, splitting off the prefix.
    void openView();
    // Closes the view without a choice; the text gets its prefix back.
    void closeView();
    bool isViewOpen() const;
    SearchSuggestionsView* view() const;

    // The view's geometry inside a window of that size, the bar at barRect (window coordinates).
    static QRect viewGeometry(QSize window, QRect barRect);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SearchSuggestionsView;
    void choose(const QString& root, WordCategory category);
    void openIndex();
    void refreshText();
    void placeView();

    Options options_;
    // The borrowed controller, empty once its owner has deleted it (an owner may go first).
    QPointer<SearchTextController> controller_;
    QString prefix_;
    QLabel* text_ = nullptr;
    IconButton* clear_ = nullptr;
    QPointer<SearchSuggestionsView> view_;
};

}  // namespace app
