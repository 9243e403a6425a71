#pragma once
// The navigation sheet's model: four linked wheels (juz, surah, page, verse) that always point at
// one place of the mushaf, a quick input that takes a page number (Western or Arabic-Indic
// digits) or the start of a surah's name, and the "go" action, the only one that moves the
// reader. Turning a wheel re-aligns the other three; the wheels' own callbacks caused by those
// programmatic jumps are dropped for 100 ms.

#include "app/data/services/quran.service.h"  // PageStartInfo
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QMap>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class MushafController;
class MushafPageService;
class QuranService;
class QuranSurah;

// The position of one wheel of the sheet: its item, and whether a wheel view shows it. The
// view follows jumped() and tells the position of its user's turns through setItem().
class MushafWheelController : public QObject {
    Q_OBJECT
public:
    explicit MushafWheelController(int initialItem, QObject* parent = nullptr)
        : QObject(parent), initialItem_(initialItem), item_(initialItem) {}
    int initialItem() const { return initialItem_; }
    int selectedItem() const { return item_; }
    bool hasView() const { return attached_; }
    void setAttached(bool attached) { attached_ = attached; }
    void setItem(int item) { item_ = item; }
    void jumpToItem(int item) {
        item_ = item;
        emit jumped(item);
    }

signals:
    void jumped(int item);

private:
    int initialItem_;
    int item_;
    bool attached_ = false;
};


class MushafNavigationController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kVerseWheelDelayMs = 50;
    static constexpr qint64 kSyncGuardMs = 100;

    MushafNavigationController(QuranService* quran, MushafPageService* pages, MushafController* reader,
                               QObject* parent = nullptr);
    ~MushafNavigationController() override;

    MushafWheelController* juzWheel = nullptr;
    MushafWheelController* surahWheel = nullptr;
    MushafWheelController* pageWheel = nullptr;
    MushafWheelController* ayahWheel = nullptr;

    platform::Rx<int> selectedJuzIndex = 0;
    platform::Rx<int> selectedSurahIndex = 0;
    platform::Rx<int> selectedPageIndex = 0;
    platform::Rx<int> selectedAyahIndex = 0;

    void onClose() override;

    QCoro::Task<> prepare();
    void onJuzChanged(int index);
    void onSurahChanged(int index);
    void onPageChanged(int index);
    QCoro::Task<> onAyahChanged(int index);
    void applyNavigationQuickInput(const QString& text);
    void navigate();

    bool wheelsReady() const { return wheelsReady_; }
    bool syncing() const { return syncing_; }
    // The surah list of the page service (empty until loaded).
    QList<QuranSurah> surahs() const;
    int surahIndexOfPage(int page) const;

private:
    enum class Origin { page, surah, juz, ayah };
    void disposeWheels();
    int surahIndexForPrepare(int page, int verse) const;
    int indexOfSurahNumber(int number, int page) const;
    void executeSync(int page, Origin origin, std::optional<int> surahIndex = std::nullopt,
                     std::optional<int> ayahIndex = std::nullopt, bool forceJumpAllWheels = false);
    void jumpWheel(MushafWheelController* wheel, int index);

    QuranService* quran_;
    MushafPageService* pages_;
    MushafController* reader_;
    bool wheelsReady_ = false;
    bool syncing_ = false;
    QMap<int, PageStartInfo> pageStartInfo_;
};

}  // namespace app
