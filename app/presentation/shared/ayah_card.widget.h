#pragma once
// The card that shows one verse outside the mushaf, with copy, share, study and opening the
// verse in the reader.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/presentation/shared/ayah_share/root_share_data.h"
#include "app/presentation/shared/ayah_spans.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QTextDocument>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QGraphicsOpacityEffect;
namespace platform {
class TweenRunner;
}

namespace app {

struct AyahCardSettings {
    QuranAyah ayah;
    std::function<void()> onTap;
    std::optional<QColor> highlightColor;
    bool showBorder = false;
    std::optional<QString> sourceTag;
    std::optional<double> fontSize;
    std::optional<Qt::Alignment> textAlign;
    std::optional<QColor> backgroundColor;
    // Share data of the root whose page shows the card, handed to the share sheet.
    std::optional<RootShareData> rootShareData;
    std::function<void()> onStudy;
};

// Where the card's actions lead; the app's shell fills these in at start-up.
struct AyahCardRoutes {
    std::function<void(const QString& source, int page, const QString& verseKey)> pushMushaf;
    std::function<void(const QuranAyah& ayah, const std::optional<RootShareData>& rootShareData)> shareAyah;
    static AyahCardRoutes& instance();
};

// A verse's elements laid out at one width before any view of them is made: the height is known
// ahead, and the view that takes the draft over lays nothing out again.
struct AyahTextDraft {
    QList<AyahSpan> spans;
    Qt::Alignment alignment = Qt::AlignLeading;
    std::unique_ptr<QTextDocument> document, shadowDocument;
    int width = 0;
    int height = 0;
    AyahTextDraft(QList<AyahSpan> spans, Qt::Alignment alignment, int width);
};

// The verse itself: the elements of buildAyahSpans laid out right to left, wrapping with the width.
class AyahTextView : public QWidget {
    Q_OBJECT
public:
    explicit AyahTextView(QWidget* parent = nullptr);
    void setSpans(QList<AyahSpan> spans, Qt::Alignment alignment);
    // The draft's elements, with its lines as laid out.
    void adopt(std::unique_ptr<AyahTextDraft> draft);
    const QList<AyahSpan>& spans() const { return spans_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The width the verse as painted is laid out at (none yet: -1).
    qreal laidOutWidth() const { return document_->textWidth(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<AyahSpan> spans_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    // The spans go into the documents when a width is first asked: filled before, the verse is
    // laid out once unwrapped and again at that width.
    void fillFor(int width) const;
    mutable std::unique_ptr<QTextDocument> document_;
    mutable QHash<int, int> heights_;  // height for a width, for the spans set
    mutable std::unique_ptr<QTextDocument> measure_;  // other widths than the view's, laid out aside
    mutable std::unique_ptr<QTextDocument> shadowDocument_;
    bool hasShadows_ = false;
    mutable bool filled_ = true;
};

class AyahStudyButton;

// A card to be made, with its verse laid out at the card's width: its height is known before it
// is made (none without a verse draft, for a card with a source header).
struct AyahCardDraft {
    AyahCardSettings settings;
    std::unique_ptr<AyahTextDraft> text;
    int width = 0;
    std::optional<int> height;
};

class AyahCard : public QFrame {
    Q_OBJECT
public:
    enum class Action { copy, share, openInMushaf, study };

    explicit AyahCard(AyahCardSettings settings, QWidget* parent = nullptr);
    // Takes the draft's laid-out verse over when the theme still gives the same elements.
    explicit AyahCard(AyahCardDraft draft, QWidget* parent = nullptr);
    // The card's verse laid out at a card width, in the theme of context (the card's parent to be).
    static AyahCardDraft draft(AyahCardSettings settings, int width, const QWidget* context);
    ~AyahCard() override;

    const AyahCardSettings& settings() const { return settings_; }
    AyahTextView* textView() const { return text_; }
    bool hovered() const { return hovered_; }
    AyahStudyButton* studyButton() const { return study_; }

    // The menu of a secondary click, as it would open (lines in order).
    QMenu* buildMenu();
    void run(Action action);
    void copyToClipboard();
    void openInMushaf();
    void share();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    AyahCard(AyahCardSettings settings, QWidget* parent, std::unique_ptr<AyahTextDraft> text);
    void applyLook();
    void setHovered(bool hovered);
    void placeStudyButton();
    void cancelLongPress();

    AyahCardSettings settings_;
    std::unique_ptr<AyahTextDraft> draftText_;  // taken by the first look applied
    QLabel* header_ = nullptr;
    AyahTextView* text_ = nullptr;
    AyahStudyButton* study_ = nullptr;
    quint64 longPress_ = 0;  // pending clock callback, 0 when none
    QPoint pressPos_;
    bool pressed_ = false;
    bool longPressed_ = false;
    bool hovered_ = false;
};

// The round study button over the card's bottom end corner: shown while the card is hovered or
// while it has keyboard focus, fading over 120 ms.
class AyahStudyButton : public QWidget {
    Q_OBJECT
public:
    AyahStudyButton(std::function<void()> action, QWidget* parent = nullptr);
    void setVisibleByCard(bool visible);
    bool shown() const { return cardVisible_ || focused_; }
    bool focused() const { return focused_; }
    QToolButton* button() const { return button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void retint();

    std::function<void()> action_;
    QToolButton* button_;
    QGraphicsOpacityEffect* opacity_;
    platform::TweenRunner* fade_;
    bool cardVisible_ = false;
    bool focused_ = false;
};

}  // namespace app
