#pragma once
// The 604 page fonts of the mushaf, each loaded on first need. A few are kept: the pages around
// the settled one and the most recently used others; a font left out is loaded again when asked.
// A page's glyph codes only mean something in its own font; the page text is drawn with QRawFont.

#include "platform/registry/rx.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <list>
#include <map>
#include <memory>
#include <optional>

namespace app {

// Where the bytes of a page font come from.
class MushafFontSource {
public:
    virtual ~MushafFontSource() = default;
    virtual QString typeName() const = 0;
    // The font file's bytes, or none; may throw.
    virtual std::optional<QByteArray> load(int page) = 0;
};

// Reads "assets/fonts/qpc-v4/p<N>.ttf" from the data folder.
class AssetFontSource final : public MushafFontSource {
public:
    explicit AssetFontSource(QString assetsRoot = {});
    QString typeName() const override { return QStringLiteral("AssetFontSource"); }
    std::optional<QByteArray> load(int page) override;
    static QString assetKey(int page);

private:
    QString root_;
};

class MushafFontService {
public:
    // The reference size every line is shaped at.
    static constexpr double kReferenceSize = 100.0;
    // How many page fonts stay loaded (each holds its file and its glyph caches).
    static constexpr int kKeptFonts = 12;

    explicit MushafFontService(std::unique_ptr<MushafFontSource> source = {});

    static QString familyFor(int page) { return QStringLiteral("v4p%1").arg(page); }
    bool isReady(int page) const { return loaded_.contains(familyFor(page)); }
    platform::Rx<bool>& readiness(int page);
    // Completes at once when loaded; concurrent calls share one read.
    QCoro::Task<> ensureLoaded(int page);
    // Loads now on the calling thread (tools and the shaping step when a font is needed at once).
    bool loadNow(int page);
    void onPageSettled(int page);
    int loadedCount() const { return static_cast<int>(loaded_.size()); }

    // The page font at the reference size; an invalid font when it is not loaded.
    QRawFont rawFont(int page) const;
    QRawFont rawFontOfFamily(const QString& family) const { return fonts_.value(family); }
    // The file a loaded family was made from (shared with the font, no copy), so that another
    // thread can make a font of its own from it; empty when the family is not loaded.
    QByteArray fontBytesOfFamily(const QString& family) const { return bytes_.value(family); }
    // The shared families, loaded from the data folder on first use.
    static QRawFont surahNamesFont();
    static QRawFont quranCommonFont();

private:
    void registerBytes(int page, const QByteArray& bytes);
    void touch(int page);
    void trim();

    std::shared_ptr<MushafFontSource> source_;
    QSet<QString> loaded_;
    QHash<QString, QRawFont> fonts_;
    QHash<QString, QByteArray> bytes_;
    QHash<QString, QFuture<std::optional<QByteArray>>> inFlight_;
    std::list<int> recent_;  // loaded pages, least recently used first
    int settled_ = 0;
    std::map<QString, std::unique_ptr<platform::Rx<bool>>> notifiers_;
    // Reads that end after the service has gone find it expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
