/*
 * Declares the share sheet widget, the options it is built from, and the coroutines that open it
 * for a verse, a root or both. The options carry the content plus replaceable surah lookup and
 * video composing functions, so a caller or test can swap either. The sheet holds the current tab,
 * a separate style for verse and root, the reciter and the surah info, and its sharing methods
 * work on that state. Restoring, resolving and sharing are QCoro tasks, so they can finish well
 * after the call that started them.
 */
#pragma once
// The one sheet through which a verse or a root is shared: a live poster of the chosen style, the
// style thumbnails, the video's reciter, and the image, video and text buttons. A verse and a
// root together get two tabs, "الآية" and "الجذر".

#include "app/data/models/audio/reciter_ref.model.h"
#include "app/presentation/shared/ayah_share/ayah_share_audio.h"
#include "app/presentation/shared/ayah_share/ayah_share_renderer.h"
#include "app/presentation/shared/ayah_share/root_share_data.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace app {

class AyahShareCard;
class RootShareCard;
class BusyButton;
class ShareSegmentedBar;

using LookupAyahShareSurah = std::function<QCoro::Task<std::optional<AyahShareSurahInfo>>(int surah)>;
QCoro::Task<std::optional<AyahShareSurahInfo>> lookupAyahShareSurah(int surah);
ReciterRef mushafTwinReciter();

struct AyahShareSheetOptions {
    std::optional<QuranAyah> ayah;
    std::optional<RootShareData> root;
    AyahShareTab initialTab = AyahShareTab::ayah;
    // If this is a lambda coroutine with captures, the captures live in the function object and
    // not in the coroutine frame, so the object must outlive the task it returned.
    LookupAyahShareSurah lookupSurah;  // lookupAyahShareSurah when empty
    ComposeVideo compose;              // AyahVideoComposer::compose when empty
    AyahShareAudio::Options audio;
};

class AyahShareSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChrome = 492, kChromeBothTabs = 54, kChromeRootTab = 64;
    static constexpr double kPreviewMin = 158, kPreviewMax = 222;

    explicit AyahShareSheet(AyahShareSheetOptions options, QWidget* parent = nullptr);
    ~AyahShareSheet() override;

    AyahShareTab tab() const { return tab_; }
    AyahShareStyle verseStyle() const { return verseStyle_; }
    RootShareStyle rootStyle() const { return rootStyle_; }
    // Returns a reference into the sheet; copy it before a co_await, since the reciter may change
    // or the sheet may go meanwhile.
    const ReciterRef& reciter() const { return reciter_; }
    QString reciterName() const;
    // False does not tell a lookup still running from one that found nothing.
    bool surahResolved() const { return verseSurah_.has_value(); }
    const std::optional<RootShareData>& rootData() const { return root_; }
    bool imageBusy() const { return imageBusy_; }
    bool videoBusy() const { return videoBusy_; }

    // The preview's width for a window height and bottom inset, by the sheet's formula.
    static double previewWidthFor(double windowHeight, double bottomInset, bool bothTabs, AyahShareTab tab);

    // What a user reaches (tests and screenshots).
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    ShareSegmentedBar* tabSwitcher() const { return switcher_; }
    QList<QAbstractButton*> verseThumbnails() const { return verseThumbs_; }
    QList<QAbstractButton*> rootThumbnails() const { return rootThumbs_; }
    QList<RootShareStyle> shownRootStyles() const;
    QAbstractButton* reciterRow() const { return reciterRow_; }
    BusyButton* imageButton() const { return image_; }
    QPushButton* videoButton() const { return video_; }
    QPushButton* textButton() const { return text_; }
    QAbstractButton* copyButton() const { return copy_; }
    SharePosterKey versePoster() const;
    SharePosterKey videoPoster() const;
    SharePosterKey rootPoster() const;
    QWidget* preview() const { return previewBox_; }

    void switchTo(AyahShareTab tab);
    void select(AyahShareStyle style);
    void selectRoot(RootShareStyle style);
    void copy();
    // A member coroutine's frame keeps only a raw this pointer. The sheet can be destroyed while a
    // task is suspended, so its members may be touched after a co_await only if it is known to be
    // alive.
    QCoro::Task<> shareImage();
    QCoro::Task<> shareText();
    QCoro::Task<> shareVideo();
    QCoro::Task<> openReciterPicker();
    // Sets the reciter as the picker would (stored only when it changed).
    void pickReciter(const ReciterRef& reciter);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void refresh();
    void placePreview();
    QString surahName() const;
    // Until these tasks finish, the rest of the sheet has to work with the starting values: night,
    // glass and an empty verseSurah_.
    QCoro::Task<> restoreStyle();
    QCoro::Task<> restoreReciter();
    QCoro::Task<> resolveSurah();
    QCoro::Task<> resolveWitnessSurah();

    AyahShareSheetOptions options_;
    // Held apart from options_, so a change to ayah_ or root_ does not show in the options.
    std::optional<QuranAyah> ayah_;
    std::optional<RootShareData> root_;
    // Has no default value, so the constructor must set it before anything reads it.
    AyahShareTab tab_;
    AyahShareStyle verseStyle_ = AyahShareStyle::night;
    RootShareStyle rootStyle_ = RootShareStyle::glass;
    std::optional<AyahShareSurahInfo> verseSurah_;
    bool imageBusy_ = false, videoBusy_ = false;
    ReciterRef reciter_;
    // Destroyed with the members, before ~QWidget deletes the remaining child widgets, so a
    // child's destructor must not use it.
    std::unique_ptr<AyahShareAudio> audio_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QAbstractButton* copy_ = nullptr;
    ShareSegmentedBar* switcher_ = nullptr;
    QWidget* previewBox_ = nullptr;
    QWidget* placeholder_ = nullptr;
    // QPointer turns null when its card is deleted, so test it before use; the raw pointers around
    // it give no such sign.
    QPointer<AyahShareCard> videoCard_, imageCard_;
    QPointer<RootShareCard> rootCard_;
    QWidget* verseThumbRow_ = nullptr;
    QWidget* rootThumbRow_ = nullptr;
    QList<QAbstractButton*> verseThumbs_, rootThumbs_;
    QList<RootShareStyle> rootThumbStyles_;
    QAbstractButton* reciterRow_ = nullptr;
    QWidget* reciterGap_ = nullptr;
    BusyButton* image_ = nullptr;
    QPushButton* video_ = nullptr;
    QPushButton* text_ = nullptr;
};

// The arguments are taken by value so that they live in the coroutine frame; a reference could
// dangle after the first suspension.
QCoro::Task<> showAyahShareSheet(QuranAyah verse, std::optional<RootShareData> root = std::nullopt,
                                 AyahShareTab initialTab = AyahShareTab::ayah);
QCoro::Task<> showRootShareSheet(RootShareData data);

}  // namespace app
