#pragma once
// The book panel under a verse: the chosen book of one type (tafsir, or the sciences books shown
// as i3rab) read from the preview controller under its tag, with the book chooser, the text size
// steps, the offline notice with the way into the download manager, and the text itself drawn as
// plain styled runs (never as HTML; a book of page images is never drawn).

#include "app/data/models/offline/offline_records.model.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace platform {
class RebuildBox;
}

namespace app {

// A hint paragraph: the small body text in the secondary ink, line height 1.6, justified, 8 above
// and below.
QWidget* ayahBookHint(const GlassPalette& spec, const QString& text);
// The look of a book section outside a glass sheet: the theme's brightness, solid, no page theme.
GlassPalette ayahBookPlainGlass(const QWidget* context);
// Whether a book's text is page images that are not drawn here.
bool isImageBookText(const std::optional<BookModel>& book, const QString& trimmedText);

// A start-aligned text button with an icon in the accent (download, manage, open in reader).
class BookTextButton : public MushafLabelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr int kIcon = 16;
    static constexpr int kGap = 6;
    BookTextButton(GlassPalette spec, QString icon, QString label, std::function<void()> onTap,
                   QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
};

// The chosen entry's text at the given size, or the hint that says why there is none.
class AyahBookContent : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    AyahBookContent(GlassPalette spec, std::optional<TafsirModel> entry, double fontSize, QString emptyText,
                    std::function<void()> openInReader = {}, QWidget* parent = nullptr);
    // "text", "empty" or "images".
    QString state() const { return state_; }
    QLabel* textLabel() const { return text_; }

private:
    QString state_;
    QLabel* text_ = nullptr;
};

class AyahBookSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpinnerBox = 70;  // 24 above and below a small spinner
    static constexpr int kHairlineGap = 10;
    static constexpr int kRowGap = 8;
    static constexpr int kChipHeight = 38;
    static constexpr double kChipRadius = 12;

    AyahBookSection(GlassPalette spec, QString controllerTag, QString bookType, QString pickerTitle,
                    QString emptyText, std::function<void()> openInReader = {}, QWidget* parent = nullptr);

    // "loading", "error", "none", "offlineNone", "content" or "unavailable".
    QString state() const { return state_; }
    platform::RebuildBox* box() const { return box_; }
    // The chooser's label as shown now.
    QString chipLabel() const { return chipLabel_; }
    void openPicker();
    QCoro::Task<> openBooksDownloadManager();

private:
    QWidget* build();
    bool isTafsirSide() const;
    // The offline notice in the words of this side ("كتب علوم القرآن" on the i3rab side).
    QString sideNotice(const QString& notice) const;
    GlassPalette spec_;
    QString tag_, type_, pickerTitle_, emptyText_;
    std::function<void()> openInReader_;
    QString state_, chipLabel_;
    platform::RebuildBox* box_;
};

}  // namespace app
