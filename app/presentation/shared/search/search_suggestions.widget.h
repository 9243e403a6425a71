#pragma once
// The suggestion view of a search field: a layer over the window (a click outside the panel
// closes it) holding a panel with a back arrow and the text input, and below them the recent
// searches, the hint, the matching words or the root cards. Every text change asks anew under a
// new number; an answer is shown only while its number is the newest, so the view always shows
// the suggestions of the text it holds.

#include "app/data/models/quran/quran_word.model.h"
#include "app/data/models/roots/recent_search.model.h"
#include "app/data/models/roots/root_search_card.model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace app {

class RootCardGrid;
class RootSearchCardWidget;
class SearchField;

class SearchSuggestionsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinQueryLength = 2;
    enum class Content { none, recent, hint, noResults, words, cards };

    SearchSuggestionsView(SearchField* field, QWidget* layer);
    ~SearchSuggestionsView() override;

    QLineEdit* input() const { return input_; }
    QWidget* panel() const { return panel_; }
    Content content() const { return content_; }
    // Number of the newest request; an answer under an older number is dropped.
    int requestSerial() const { return serial_; }
    const QList<RecentSearch>& recents() const { return recents_; }
    const QList<QuranWord>& words() const { return words_; }
    const QList<RootSearchCard>& cards() const { return cards_; }
    // The choosable entries in their order on screen, and the one the arrows marked (-1: none).
    const QList<QWidget*>& entries() const { return entryWidgets_; }
    int highlighted() const { return highlighted_; }
    void setHighlighted(int index);
    void chooseHighlighted();
    void placePanel();
    // Where the panel goes over the layer, before its height is fitted to its content.
    QRect panelBounds() const;

signals:
    // The content was replaced (after the widgets were built).
    void contentShown();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> refresh(QString text);
    void showRecentOrHint();
    void showMessage(const QString& text);
    void showWords(QList<QuranWord> words);
    void showCards(QList<RootSearchCard> cards);
    // One card, moved from the last answer's grid when it shows the same, else made.
    RootSearchCardWidget* makeCard(const RootSearchCard& card, QHash<QString, RootSearchCardWidget*>* shown, RootCardGrid* grid);
    void showLaterCards(RootCardGrid* grid, int from);
    void replaceBody(QWidget* body, Content content);
    void addEntry(QWidget* widget, std::function<void()> choose);

    QPointer<SearchField> field_;
    QWidget* panel_ = nullptr;
    QLineEdit* input_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    Content content_ = Content::none;
    int serial_ = 0;
    QList<RecentSearch> recents_;
    QList<QuranWord> words_;
    QList<RootSearchCard> cards_;
    QList<QWidget*> entryWidgets_;
    QList<std::function<void()>> entryChoices_;
    int highlighted_ = -1;
};

}  // namespace app
