#pragma once
// What the reader screen lends the ayah actions of a chosen word: the sheet itself (shown as a
// bottom sheet, or in the docked study pane), the root previews the sheet keeps by tag, opening
// a root in the dictionary and sharing a verse. The sheet here offers the actions the selection
// controller wires (study the neighbouring words, listen, note, share, open the root).

#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"

#include <QSet>
#include <QWidget>

namespace app {

class MushafAyahActionsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 20;
    static constexpr int kTop = 10;
    static constexpr int kBottom = 18;
    static constexpr int kGap = 12;
    static constexpr double kVerseSize = 22;

    // pane: shown docked at the end of the workspace (a close button instead of the grabber).
    MushafAyahActionsView(std::shared_ptr<MushafAyahActions> actions, bool pane, QWidget* parent = nullptr);
    const MushafAyahActions& actions() const { return *actions_; }

private:
    std::shared_ptr<MushafAyahActions> actions_;
};

class MushafReaderActionsHost final : public MushafAyahActionsHost {
public:
    void createRootPreview(const QString& tag) override { previews_.insert(tag); }
    void removeRootPreview(const QString& tag) override { previews_.remove(tag); }
    bool hasRootPreview(const QString& tag) const override { return previews_.contains(tag); }
    QVariant rootResultOf(const QString&) const override { return {}; }
    QCoro::Task<> showSheet(std::shared_ptr<MushafAyahActions> sheet) override;
    void openRoot(const QString& base, WordType category) override;
    QCoro::Task<> share(QuranAyah verse, QVariant rootResult, QString rootText, bool asRoot,
                        QList<QuranWord> words) override;

private:
    QSet<QString> previews_;
};

// The text a shared verse carries: the verse, then its surah and number.
QString mushafVerseShareText(const QuranAyah& verse);

}  // namespace app
