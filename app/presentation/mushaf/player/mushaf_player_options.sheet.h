#pragma once
// The listening options of the reader: a range of verses (each end picked on a surah wheel and a
// verse wheel), how often the range and each verse are recited, and the speed. The play button
// stores the range and starts it; the speed applies the moment it is chosen. Other changes live
// only while the sheet is open.

#include "app/data/models/audio/recitation_range.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/services/mushaf_view_settings.service.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace platform {
class WheelPicker;
}

namespace app {

class MushafAudioService;
class MushafSegmented;
class MushafSheetShell;

namespace player_options {
class BoundRow;
class WheelArea;
class Stepper;
class InfiniteChip;
}  // namespace player_options

class MushafPlayerOptionsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRangeRepeat = 99;
    static constexpr int kMaxAyahRepeat = 10;
    enum class Bound { from, to };

    MushafPlayerOptionsSheet(RangeSpec initialRange, QList<QuranSurah> chapters, QWidget* parent = nullptr);
    ~MushafPlayerOptionsSheet() override;

    // Opens the sheet over the reader; completes once it has closed. Without surahs it opens
    // nothing.
    static QCoro::Task<> show();
    // The range to open with: the stored one when it reads, else from the recited verse (or the
    // first verse of the reader's page, or 1:1) to the end of its surah, once each.
    static QCoro::Task<RangeSpec> initialSpec(MushafAudioService* audio, std::optional<QString> storedRange,
                                              QList<QuranSurah> chapters);

    int fromSurah() const { return fromSurah_; }
    int fromAyah() const { return fromAyah_; }
    int toSurah() const { return toSurah_; }
    int toAyah() const { return toAyah_; }
    int rangeRepeat() const { return rangeRepeat_; }
    bool infinite() const { return infinite_; }
    int perAyahRepeat() const { return perAyahRepeat_; }
    std::optional<Bound> openBound() const { return openBound_; }

    void toggleBound(Bound bound);
    QAbstractButton* boundRow(Bound bound) const;
    QString boundText(Bound bound) const;
    // The wheels of the open bound (none while both are closed).
    platform::WheelPicker* surahWheel() const;
    platform::WheelPicker* ayahWheel() const;
    // The range stepper's and the verse stepper's buttons.
    QAbstractButton* rangeMinus() const;
    QAbstractButton* rangePlus() const;
    QAbstractButton* ayahMinus() const;
    QAbstractButton* ayahPlus() const;
    QAbstractButton* infiniteChip() const;
    QAbstractButton* playButton() const;
    MushafSegmented* speedControl() const { return speed_; }
    MushafSheetShell* shell() const { return shell_; }

    // Stores the range (in order), closes the sheet and starts the recitation.
    QCoro::Task<> playRange();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ayahCount(int surah) const;
    QString surahName(int surah) const;
    void sync();
    void onWheelSurahChanged(int index);
    void onWheelAyahChanged(int index);
    player_options::WheelArea* areaOf(Bound bound) const;

    QList<QuranSurah> chapters_;
    MushafAudioService* audio_ = nullptr;
    MushafViewSettingsService settings_{nullptr};
    int fromSurah_ = 1, fromAyah_ = 1, toSurah_ = 1, toAyah_ = 1;
    int rangeRepeat_ = 1;
    bool infinite_ = false;
    int perAyahRepeat_ = 1;
    std::optional<Bound> openBound_;

    MushafSheetShell* shell_ = nullptr;
    QWidget* inner_ = nullptr;
    player_options::BoundRow* fromRow_ = nullptr;
    player_options::BoundRow* toRow_ = nullptr;
    player_options::WheelArea* fromArea_ = nullptr;
    player_options::WheelArea* toArea_ = nullptr;
    player_options::Stepper* rangeStepper_ = nullptr;
    player_options::Stepper* ayahStepper_ = nullptr;
    player_options::InfiniteChip* infiniteChip_ = nullptr;
    QAbstractButton* play_ = nullptr;
    MushafSegmented* speed_ = nullptr;
};

}  // namespace app
