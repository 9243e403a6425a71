/*
 * Keeps the reader's display options as observable values backed by stored settings. Opening the
 * controller reads each stored option over its built-in default, and the setters change the live
 * value and then store it, except for the font scale, which is stored by a separate call. Chrome
 * visibility is not stored: an observer set up in onInit turns its changes into a system bar mode,
 * and onClose removes that observer and puts the bars back. The index panel choice sits in a
 * file-level variable, so it outlives a controller but not the process.
 */
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"


#include <algorithm>
#include <array>
#include <cmath>

namespace app {

namespace {

// The value the user last chose for the docked index panel in this run.
std::optional<bool> indexPanelChoice;

// Finds the value whose stored name equals the text. Missing or unknown text gives none, so onInit
// leaves the default in place.
template <typename E, std::size_t N>
std::optional<E> byName(const std::optional<QString>& stored, const std::array<E, N>& values) {
    if (!stored) return std::nullopt;
    for (E v : values)
        if (mushafOptionName(v) == *stored) return v;
    return std::nullopt;
}

double clampScale(double scale) {
    return std::clamp(scale, MushafViewController::kMinFontScale, MushafViewController::kMaxFontScale);
}

}  // namespace

// These names are the stored form: the setters write them and byName compares against them.
// Changing one makes choices already stored under the old name fall back to the default.
QString mushafOptionName(MushafViewMode v) {
    switch (v) {
        case MushafViewMode::page: return QStringLiteral("page");
        case MushafViewMode::continuous: return QStringLiteral("continuous");
        case MushafViewMode::wordByWord: return QStringLiteral("wordByWord");
    }
    // Reached only by a value outside the enumeration, since each mode returns above.
    return {};
}
// The two-way overloads give the second name to whatever is not the first, so a third enumerator
// would need its own branch to be told apart when read back.
QString mushafOptionName(MushafAxis v) {
    return v == MushafAxis::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}
QString mushafOptionName(MushafChromeLayout v) {
    return v == MushafChromeLayout::floating ? QStringLiteral("floating") : QStringLiteral("flat");
}
QString mushafOptionName(MushafMenuButtonTarget v) {
    return v == MushafMenuButtonTarget::drawer ? QStringLiteral("drawer") : QStringLiteral("indexSheet");
}
QString mushafOptionName(MushafPageNumberStyle v) {
    return v == MushafPageNumberStyle::text ? QStringLiteral("text") : QStringLiteral("ornament");
}

// The panel starts from the choice made earlier in the run, or from none.
MushafViewController::MushafViewController(MushafViewSettingsService settings, QObject* parent)
    : platform::Controller(parent), indexPanelOpen(indexPanelChoice), settings_(std::move(settings)) {}

MushafViewController::~MushafViewController() = default;

// Clears the run-wide value only; a controller that already exists keeps its own indexPanelOpen.
void MushafViewController::resetIndexPanelChoiceForTests() { indexPanelChoice.reset(); }

void MushafViewController::onInit() {
    const auto text = [this](const Setting<QString>& which) { return settings_.option(which); };
    const auto mode = byName(text(MushafViewSettings::viewMode), std::array{MushafViewMode::page, MushafViewMode::continuous,
                                                            MushafViewMode::wordByWord});
    // A stored wordByWord is recognised but not applied, so the reader stays in its default mode,
    // just as setViewMode refuses it.
    if (mode && *mode != MushafViewMode::wordByWord) viewMode = *mode;
    if (auto v = byName(text(MushafViewSettings::axis), std::array{MushafAxis::horizontal, MushafAxis::vertical})) axis = *v;
    if (auto v = byName(text(MushafViewSettings::chromeLayout), std::array{MushafChromeLayout::floating, MushafChromeLayout::flat}))
        chromeLayout = *v;
    if (auto v = byName(text(MushafViewSettings::menuButtonTarget),
                        std::array{MushafMenuButtonTarget::drawer, MushafMenuButtonTarget::indexSheet}))
        menuButtonTarget = *v;
    if (auto v = byName(text(MushafViewSettings::pageNumberStyle),
                        std::array{MushafPageNumberStyle::text, MushafPageNumberStyle::ornament}))
        pageNumberStyle = *v;
    twoPageLandscape = settings_.twoPageLandscape();
    bool ok = false;
    const double scale = text(MushafViewSettings::continuousFontScale).value_or(QString()).toDouble(&ok);
    if (ok && std::isfinite(scale)) continuousFontScale = clampScale(scale);

    // The observer is an object of its own so that onClose can delete it while the controller
    // still lives.
    chromeObserver_ = new QObject(this);
    platform::ever(chromeVisible, chromeObserver_, [this] { syncSystemUiMode(); });
}

void MushafViewController::onClose() {
    delete chromeObserver_;
    chromeObserver_ = nullptr;
    restoreSystemChrome();
}

// Changes the live scale without storing it, so a run of small changes can end in one call to
// persistContinuousFontScale.
void MushafViewController::setContinuousFontScale(double scale) {
    if (!std::isfinite(scale)) return;
    continuousFontScale = clampScale(scale);
}

void MushafViewController::persistContinuousFontScale() {
    // QString::number keeps six significant digits, so 1.2345678 is stored as 1.23457.
    settings_.setOption(MushafViewSettings::continuousFontScale, QString::number(continuousFontScale.peek()));
}

void MushafViewController::toggleChrome() { chromeVisible = !chromeVisible.peek(); }

void MushafViewController::setIndexPanelOpen(bool open) {
    // The run-wide copy seeds the next controller; the settings service is not involved.
    indexPanelChoice = open;
    indexPanelOpen = std::optional<bool>(open);
}

void MushafViewController::setViewMode(MushafViewMode mode) {
    if (mode == MushafViewMode::wordByWord) return;
    viewMode = mode;
    settings_.setOption(MushafViewSettings::viewMode, mushafOptionName(mode));
}

void MushafViewController::setAxis(MushafAxis value) {
    axis = value;
    settings_.setOption(MushafViewSettings::axis, mushafOptionName(value));
}

void MushafViewController::setTwoPageLandscape(bool value) {
    twoPageLandscape = value;
    settings_.setTwoPageLandscape(value);
}

void MushafViewController::setChromeLayout(MushafChromeLayout value) {
    chromeLayout = value;
    settings_.setOption(MushafViewSettings::chromeLayout, mushafOptionName(value));
}

void MushafViewController::setMenuButtonTarget(MushafMenuButtonTarget value) {
    menuButtonTarget = value;
    settings_.setOption(MushafViewSettings::menuButtonTarget, mushafOptionName(value));
}

void MushafViewController::setPageNumberStyle(MushafPageNumberStyle value) {
    pageNumberStyle = value;
    settings_.setOption(MushafViewSettings::pageNumberStyle, mushafOptionName(value));
}

// Records the mode that goes with the chrome's state; nothing here calls the platform.
void MushafViewController::syncSystemUiMode() {
    systemUiMode_ = chromeVisible.peek() ? MushafSystemUiMode::edgeToEdge : MushafSystemUiMode::immersiveSticky;
}

// Leaves chromeVisible as it is, so the mode may differ from it after closing.
void MushafViewController::restoreSystemChrome() { systemUiMode_ = MushafSystemUiMode::edgeToEdge; }

}  // namespace app
