#pragma once
// The quick view of a tapped word ("نظرة سريعة"): the word's root, the verse's tafsir and its
// i3rab and sciences books in three tabs, the header actions (share, note, close), the verse as
// tappable words, stepping from word to word across the page's verses (by its chevrons or the
// arrow keys, Left being the next word), and the card that plays the verse. It holds no data: the preview controller under its tag has it, and every action
// that leaves the sheet is one of the reader's callbacks. As a bottom sheet it is draggable; in
// any other presentation (the reader's study pane) it fills its place with square corners.

#include "app/presentation/shared/ayah/ayah_sheet_controls.h"
#include "app/presentation/shared/ayah/ayah_actions_ports.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class MushafSheetShell;
class RootQuickPreviewBody;

class AyahActionsBottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialExtent = 0.9;
    static constexpr double kMinExtent = 0.5;
    static constexpr double kMaxExtent = 0.95;
    static constexpr int kSidePadding = 16;
    static constexpr int kTopGap = 10;
    static constexpr int kRowGap = 12;
    static constexpr int kListBottomExtra = 96;
    static constexpr int kPlayCardMargin = 16;
    static constexpr int kHeaderActionGap = 6;
    static constexpr int kCardPadding = 14;
    static constexpr double kVerseWordSize = 22;
    static constexpr double kBracketSize = 22;
    static constexpr int kVerseWordGap = 6;

    explicit AyahActionsBottomSheet(std::shared_ptr<MushafAyahActions> actions, QWidget* parent = nullptr);
    ~AyahActionsBottomSheet() override;

    const MushafAyahActions& actions() const { return *actions_; }
    QuickViewTab selectedTab() const { return tab_; }
    int wordIndex() const { return wordIndex_; }
    std::optional<QuranWord> currentWord() const;
    QString currentVerseKey() const;
    std::optional<QString> currentRoot() const;
    std::optional<WordType> currentRootType() const;
    bool isBottomSheet() const { return bottom_; }

    // What the user can do, as the controls do it.
    void tapTab(QuickViewTab tab);
    void goToWord(int index);
    void selectWord(const QuranWord& word);
    // The arrow keys' step: forward is the next word in reading order (Left, right to left).
    void stepWord(bool forward);

    // The elements, for tests and screenshots.
    QuickViewTabs* tabs() const { return tabs_; }
    QList<HeaderAction*> headerActions() const;
    QWidget* body() const;
    GlassPlayCard* playCard() const { return play_; }
    RootQuickPreviewBody* rootPreview() const;
    QList<QAbstractButton*> verseWordButtons() const;
    QString wordBadge() const { return badge_; }
    QString verseBadge() const { return verseBadge_; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void keepFocusOutOf(QWidget* going);
    void rebuildHeader();
    void rebuildBody();
    void placePlayCard();
    void startFirstLoads();
    QWidget* rootTab();
    QWidget* sourceTab(bool tafsir);
    QWidget* verseWords();
    QWidget* sectionHeader(const QString& icon, const QString& title, const QString& badge);
    QWidget* headerActionsRow();
    bool hasAyahNote() const;
    bool hasRootNote() const;

    std::shared_ptr<MushafAyahActions> actions_;
    QuickViewTab tab_ = QuickViewTab::ayah;
    int wordIndex_ = 0;
    bool isDark_ = false;
    bool bottom_ = true;
    bool built_ = false;
    bool loadsStarted_ = false;
    GlassPalette spec_;
    MushafSheetShell* shell_ = nullptr;
    QWidget* headerHost_ = nullptr;
    QVBoxLayout* headerLayout_ = nullptr;
    QuickViewTabs* tabs_ = nullptr;
    QWidget* listHost_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    GlassPlayCard* play_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<RootQuickPreviewBody> rootPreview_;
    QList<QPointer<HeaderAction>> headerActions_;
    QList<QPointer<QAbstractButton>> verseWords_;
    QString badge_, verseBadge_;
    QObject* notesObserver_ = nullptr;
};

}  // namespace app
