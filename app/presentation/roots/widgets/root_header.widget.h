#pragma once
// The top of a root's page: the name with its glow and actions fan, the meaning chips (with the
// divine-attributes notice chip for the roots of its set), the difficulty chip and the row of
// statistics tiles. It shows the result it is given; the page sets it on every change of root.

#include "app/data/models/offline/root_search_result.model.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace app {

class RootNameWidget;
class RootActionsFan;
class RootMeaningGlassChip;
class RootStatsTilesRow;
class DivineAttributesNoticeChip;

// "معروفة", "معروفة جزئيًا", "اشتقاق غريب", "غير مألوفة" for 1 to 4; none otherwise.
std::optional<QString> difficultyLabel(const std::optional<qint64>& index);

class RootDetailsHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatsCap = 560;
    explicit RootDetailsHeader(QWidget* parent = nullptr);

    void setResult(const std::optional<RootSearchResult>& result);
    // The two-pane layout (chips without their own blur).
    void setInPane(bool inPane);
    // In single roomy layouts the statistics row is capped at 560.
    void setStatsCapped(bool capped);
    // The current source's name for the report mail; by default the roots controller's.
    void setSourceTitle(std::function<QString()> title) { sourceTitle_ = std::move(title); }

    const std::optional<RootSearchResult>& result() const { return result_; }
    RootNameWidget* nameWidget() const { return name_; }
    RootActionsFan* fan() const { return fan_; }
    QList<RootMeaningGlassChip*> meaningChips() const;
    DivineAttributesNoticeChip* noticeChip() const { return notice_; }
    RootMeaningGlassChip* difficultyChip() const { return difficulty_; }
    RootStatsTilesRow* statsRow() const { return stats_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

    // The export of the shown root: the controller's export when signed in, else the sign-in
    // dialog.
    static void extractOrAskToSignIn();
    static QString controllerSourceTitle();

private:
    void rebuild();
    std::optional<RootSearchResult> result_;
    bool inPane_ = false;
    bool statsCapped_ = false;
    std::function<QString()> sourceTitle_;
    QVBoxLayout* column_;
    QPointer<QWidget> body_;
    RootNameWidget* name_ = nullptr;
    RootActionsFan* fan_ = nullptr;
    QList<RootMeaningGlassChip*> chips_;
    DivineAttributesNoticeChip* notice_ = nullptr;
    RootMeaningGlassChip* difficulty_ = nullptr;
    RootStatsTilesRow* stats_ = nullptr;
};

}  // namespace app
