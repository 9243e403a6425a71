#pragma once
// What the reader's word selection needs from the rest of the app to open a verse's study: the
// per-verse preview controllers under their tags, the verse actions sheet as a bottom sheet, the
// root page of a word, and the share sheet of a verse.

#include "app/presentation/shared/ayah/ayah_actions_ports.h"

namespace app {

class AyahActionsHost final : public MushafAyahActionsHost {
public:
    static constexpr double kBarrierOpacity = 0.32;

    void createRootPreview(const QString& tag) override;
    void removeRootPreview(const QString& tag) override;
    bool hasRootPreview(const QString& tag) const override;
    // The preview's root as a std::optional<RootSearchResult>, or null.
    QVariant rootResultOf(const QString& tag) const override;
    QCoro::Task<> showSheet(std::shared_ptr<MushafAyahActions> sheet) override;
    void openRoot(const QString& base, WordType category) override;
    // The share sheet for the verse, with the studied word's root when it matches the preview's.
    QCoro::Task<> share(QuranAyah verse, QVariant rootResult, QString rootText, bool asRoot,
                        QList<QuranWord> words) override;
};

}  // namespace app
