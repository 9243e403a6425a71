/*
 * Loads page fonts on demand, keeps a limited number of them and tells listeners when one arrives
 * or goes. loadNow() reads on the calling thread and ensureLoaded() on a worker, and both hand the
 * bytes to registerBytes(), which makes the font, publishes it and trims the old ones. The font,
 * byte and loaded collections share the family name as key and change together, while recent_
 * holds the same pages by age. onPageSettled() sets the neighbourhood that trimming must spare.
 */
#include "app/data/services/mushaf_font.service.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/asset_path.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <cstdlib>

namespace app {

AssetFontSource::AssetFontSource(QString assetsRoot) : root_(std::move(assetsRoot)) {}

QString AssetFontSource::assetKey(int page) { return QStringLiteral("assets/fonts/qpc-v4/p%1.ttf").arg(page); }

// A file that cannot be opened throws instead of returning none; loadNow() and the worker in
// ensureLoaded() both catch it.
std::optional<QByteArray> AssetFontSource::load(int page) {
    const QString path = root_.isEmpty() ? assetPath(assetKey(page)) : root_ + '/' + assetKey(page);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + path).toStdString());
    return file.readAll();
}

MushafFontService::MushafFontService(std::unique_ptr<MushafFontSource> source) : source_(std::move(source)) {
    if (!source_) source_ = std::make_shared<AssetFontSource>();
}

// A notifier is made at the first request with the present state, so a listener that comes after
// the font reads true. Notifiers are not removed when a font is trimmed, so the reference holds
// for the life of the service.
platform::Rx<bool>& MushafFontService::readiness(int page) {
    const QString family = familyFor(page);
    auto& slot = notifiers_[family];
    if (!slot) slot = std::make_unique<platform::Rx<bool>>(loaded_.contains(family));
    return *slot;
}

void MushafFontService::registerBytes(int page, const QByteArray& bytes) {
    const QString family = familyFor(page);
    // Bytes that make no valid font leave every collection untouched, so the page stays not ready
    // and a later call can try again.
    QRawFont font(bytes, kReferenceSize);
    if (!font.isValid()) {
        qDebug().noquote() << "MushafFontService:" << "font of page" << page << "is not a usable font";
        return;
    }
    fonts_.insert(family, font);
    bytes_.insert(family, bytes);
    loaded_.insert(family);
    touch(page);
    // Listeners are told only after the font and its bytes are stored, so one that reacts at once
    // can already fetch them.
    readiness(page).set(true);
    trim();
}

// Removing before appending keeps each page in the list once, with the newest at the back.
void MushafFontService::touch(int page) {
    recent_.remove(page);
    recent_.push_back(page);
}

void MushafFontService::trim() {
    // The settled page and its neighbours stay whatever their age.
    auto kept = [this](int page) { return settled_ > 0 && std::abs(page - settled_) <= 2; };
    // Walks from the oldest page and stops as soon as twelve remain. With page 50 settled, 48 to
    // 52 are stepped over: if 13 fonts are loaded and the oldest are 49 and 10, the font of page
    // 10 goes.
    for (auto it = recent_.begin(); it != recent_.end() && static_cast<int>(recent_.size()) > kKeptFonts;) {
        if (kept(*it)) {
            ++it;
            continue;
        }
        // Copied first, because erasing the list node ends the iterator's hold on the number.
        const int page = *it;
        it = recent_.erase(it);
        const QString family = familyFor(page);
        fonts_.remove(family);
        bytes_.remove(family);
        loaded_.remove(family);
        readiness(page).set(false);
    }
}

bool MushafFontService::loadNow(int page) {
    if (isReady(page)) {
        touch(page);
        return true;
    }
    // A source that throws leaves this empty, so it ends in the same false result as a source that
    // has nothing.
    std::optional<QByteArray> bytes;
    try {
        bytes = source_->load(page);
    } catch (const std::exception& e) {
        qDebug().noquote() << "MushafFontService:" << "font source " + source_->typeName() + " failed for page " +
                                                          QString::number(page) + ": " + e.what();
    }
    if (!bytes) {
        qDebug().noquote() << "MushafFontService:" << "no font source produced bytes for page " + QString::number(page);
        return false;
    }
    registerBytes(page, *bytes);
    // Asked again rather than assumed, since registerBytes() may have rejected the bytes.
    return isReady(page);
}

QCoro::Task<> MushafFontService::ensureLoaded(int page) {
    const QString family = familyFor(page);
    if (loaded_.contains(family)) {
        touch(page);
        co_return;
    }
    // The file is read off the UI thread; the font is made and published on it. Each caller
    // awaits the one read itself: a continuation queued with a promise in it would deadlock an
    // application that quits before running it.
    QFuture<std::optional<QByteArray>> read = inFlight_.value(family);
    if (!inFlight_.contains(family)) {
        // The read keeps its source, should the service go first.
        std::shared_ptr<MushafFontSource> source = source_;
        // Errors are caught inside the worker and become an empty result, so awaiting the read
        // does not throw into the callers.
        read = QtConcurrent::run([source, page]() -> std::optional<QByteArray> {
            try {
                return source->load(page);
            } catch (const std::exception& e) {
                qDebug().noquote() << "MushafFontService:" << "font source " + source->typeName() +
                                                                  " failed for page " + QString::number(page) + ": " +
                                                                  e.what();
                return std::nullopt;
            }
        });
        inFlight_.insert(family, read);
    }
    // Taken before the wait, because afterwards the service and its members may be gone; the flag
    // is tested before any member is used.
    const std::weak_ptr<int> alive = alive_;
    const std::optional<QByteArray> bytes = co_await read;
    if (alive.expired()) co_return;
    // The first caller back publishes the font; the others find it loaded.
    inFlight_.remove(family);
    if (loaded_.contains(family)) co_return;
    if (!bytes) {
        qDebug().noquote() << "MushafFontService:" << "no font source produced bytes for page " + QString::number(page);
        co_return;
    }
    registerBytes(page, *bytes);
}

void MushafFontService::onPageSettled(int page) {
    // Set before the loads begin, so that any trimming they cause already spares the new
    // neighbourhood. The tasks are not awaited; they start at once and report through readiness().
    settled_ = page;
    for (int p = page - 2; p <= page + 2; ++p)
        if (quran::isPage(p)) ensureLoaded(p);
}

QRawFont MushafFontService::rawFont(int page) const { return fonts_.value(familyFor(page)); }

QRawFont MushafFontService::surahNamesFont() {
    // Made once at the first call and kept until the program ends, outside the count and trimming
    // of page fonts.
    static const QRawFont font(assetPath("assets/fonts/SurahNamesV4.ttf"), kReferenceSize);
    return font;
}

QRawFont MushafFontService::quranCommonFont() {
    static const QRawFont font(assetPath("assets/fonts/QuranCommon.ttf"), kReferenceSize);
    return font;
}

}  // namespace app
