#pragma once
// The verse surface of the two-pane root page: one of the root's verses at reading size between
// its faded neighbours, its tafsir through a verse study controller of its own, and the way into
// the mushaf at that verse. Neighbour loads are numbered: only the newest one shows, so quick
// switches never show another verse's neighbours.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QTextEdit;

namespace app {

class AyahBookSection;
class StudySurfaceFrame;

class RootAyahSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kSource = "root_details_ayah_surface";

    RootAyahSurface(QuranAyah ayah, std::function<void()> onClose, int bottomInset, QWidget* parent = nullptr);
    ~RootAyahSurface() override;

    // "سورة البقرة · 5", or "الآية 5" without a surah name.
    static QString titleFor(const QuranAyah& ayah);

    const QuranAyah& ayah() const { return ayah_; }
    // Another configuration; a different verse key loads again, the same keeps what is loaded.
    void setAyah(QuranAyah ayah);
    void setBottomInset(int inset);
    const QList<QuranAyah>& neighbours() const { return neighbours_; }
    std::optional<QuranAyah> neighbour(int ayahNumber) const;
    QString controllerTag() const { return preview_.tag(); }
    AyahRootPreviewController* preview() { return preview_.get(); }
    StudySurfaceFrame* frame() const { return frame_; }
    AyahBookSection* bookSection() const { return books_; }
    QTextEdit* verseText() const { return verse_; }
    QWidget* openInMushafButton() const { return open_; }
    // Tests: the neighbour verses shown now (previous, next) by verse number.
    QList<int> shownNeighbours() const;

    void openInMushaf();

private:
    void load();
    QCoro::Task<> loadNeighbours();
    void showNeighbours();
    QWidget* neighbourView(const QuranAyah& ayah);

    QuranAyah ayah_;
    OwnedControllerState<AyahRootPreviewController> preview_;
    QList<QuranAyah> neighbours_;
    int neighbourRequest_ = 0;
    StudySurfaceFrame* frame_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* before_ = nullptr;
    QVBoxLayout* after_ = nullptr;
    QTextEdit* verse_ = nullptr;
    AyahBookSection* books_ = nullptr;
    QWidget* open_ = nullptr;
    QList<int> shown_;
};

}  // namespace app
