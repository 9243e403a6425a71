#pragma once
// The sheet in which the learner chooses which source's definition a root shows, marks sources as
// favourites, makes one the default for every root, and reads what a source is. Favourites and
// the default live in the key-value store, so they last across roots and restarts. The sheet
// never loads definitions and never changes the shown one: it reports the pick to its owner.

#include "app/data/models/offline/offline_records.model.h"
#include "app/data/services/source_favorites.service.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace app {

class DefinitionSourceTile;

class DefinitionsPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBottomInitial = 0.75;
    static constexpr qint64 kMissingOrder = qint64(1) << 30;
    struct Options {
        QList<RootDefinitionModel> definitions;
        RootDefinitionModel selected;
        std::function<void(const RootDefinitionModel&)> onSelected;
        QString notice;  // non-empty: offline, only downloaded sources can be read
        std::function<void()> onOpenDownloads;
        std::function<bool(qint64)> isDownloaded;  // none: every source counts as downloaded
        std::function<void(std::optional<QString>)> onDefaultChanged;
    };
    explicit DefinitionsPickerSheet(Options options, QWidget* parent = nullptr);

    // The rows in the order shown: default first, then favourites, then by order and name.
    QList<RootDefinitionModel> orderedDefinitions() const;
    static QList<RootDefinitionModel> orderDefinitions(QList<RootDefinitionModel> definitions,
                                                       const std::optional<QString>& defaultSlug,
                                                       const QSet<QString>& favorites);
    QList<DefinitionSourceTile*> tiles() const;
    DefinitionSourceTile* tileFor(const QString& slug) const;
    QSet<QString> favorites() const { return favorites_; }
    std::optional<QString> defaultSlug() const { return defaultSlug_; }
    QWidget* noticeBox() const { return notice_; }
    QWidget* downloadsButton() const { return downloads_; }
    QWidget* closeButton() const { return close_; }
    QWidget* heroStar() const { return heroStar_; }
    QWidget* heroInfo() const { return heroInfo_; }
    QString heroName() const;
    QString heroCategory() const;

    void toggleFavorite(const QString& slug);
    void toggleDefault(const QString& slug);
    void showSourceInfo(const DefinitionSource& source);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    void rebuildList();
    QWidget* buildHero();

    Options o_;
    SourceFavoritesService favoritesService_;
    QSet<QString> favorites_;
    std::optional<QString> defaultSlug_;
    bool built_ = false;
    QVBoxLayout* list_ = nullptr;
    QWidget* notice_ = nullptr;
    QWidget* downloads_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* heroStar_ = nullptr;
    QWidget* heroInfo_ = nullptr;
    QWidget* hero_ = nullptr;
    QList<QPointer<DefinitionSourceTile>> tiles_;
};

// One source's row: check mark for the default, the title, a muted line saying why it cannot be
// picked, and the pin, star and info buttons (which work even on a disabled row).
class DefinitionSourceTile : public QWidget {
    Q_OBJECT
public:
    struct State {
        RootDefinitionModel definition;
        bool selected = false, isDefault = false, favorite = false, enabled = true;
        std::optional<QString> message;
    };
    DefinitionSourceTile(State state, std::function<void()> onTap, std::function<void()> onPin,
                         std::function<void()> onStar, std::function<void()> onInfo, QWidget* parent = nullptr);
    const State& state() const { return state_; }
    QString title() const;
    // The muted second line, or empty.
    QString subtitle() const;
    QAbstractButton* pinButton() const { return pin_; }
    QAbstractButton* starButton() const { return star_; }
    QAbstractButton* infoButton() const { return info_; }
    double drawnOpacity() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    State state_;
    std::function<void()> onTap_;
    QAbstractButton* pin_;
    QAbstractButton* star_;
    QAbstractButton* info_;
};

}  // namespace app
