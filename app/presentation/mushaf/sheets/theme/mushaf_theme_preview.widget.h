#pragma once
// The theme editor's live page: a small mushaf page drawn in the working copy's colours and
// header style (never the user's overrides): the page header, the Al-Fatiha band, one verse
// line with its end mark, the seam and the page-number ornament. The end mark is the real glyph
// of verse 1:2 from page 1's font and data, loaded once; until then (or when the font cannot be
// had) it is the digit ٢ on the same plate.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/presentation/shared/glass/mushaf_glass_element.h"

#include <QRawFont>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

// The end-of-verse mark on its plate: the plate is the page's ayah coin, scaled and placed
// against the text's baseline; a glyph is drawn from the box origin, digits centred on the plate.
class MushafAyahMarkPainter {
public:
    static constexpr double kFontSize = 18.6;
    static constexpr double kDigitBaseline = 22.1154;
    static constexpr double kPlateX = 10.56549936;
    static constexpr double kPlateLift = 2.8933788;
    static constexpr double kPlateScale = 13.8135504;

    QString text;
    bool isGlyph = false;
    QColor plateColor;
    QColor markColor;
    // The page font at kFontSize when isGlyph; the digits use the "Hafs" family.
    QRawFont glyphFont;

    // The size of the laid-out text.
    QSizeF textSize() const;
    double baseline() const;
    QPointF plateOrigin() const { return {kPlateX, baseline() - kPlateLift}; }
    void paint(QPainter& p, QSizeF size) const;
    bool shouldRepaint(const MushafAyahMarkPainter& old) const;
};

class MushafThemePreviewPage : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kHeight = 248;

    MushafThemePreviewPage(GlassPalette spec, MushafThemePreset preset, QWidget* parent = nullptr);
    ~MushafThemePreviewPage() override;

    void setPreset(const MushafThemePreset& preset);
    const MushafThemePreset& preset() const { return preset_; }
    // What the end mark shows now.
    QString markText() const { return mark_.text; }
    bool markIsGlyph() const { return mark_.isGlyph; }
    // The surah-name glyph the band draws (empty: the name as text).
    QString ligature() const { return ligature_; }
    // Completes when the glyph load has ended, loaded or not (tests).
    bool glyphLoadEnded() const { return loadEnded_; }

    QSize sizeHint() const override { return {360, kHeight}; }
    QSize minimumSizeHint() const override { return {200, kHeight}; }

    // The text of the verse line and the digit shown until the glyph is loaded.
    static QString verseText();
    static QString digitText();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> loadGlyph();
    void relayMark();

    MushafThemePreset preset_;
    QString ligature_;
    struct Loaded {
        QString family;
        QString glyph;
        QRawFont font;
    };
    std::optional<Loaded> loaded_;
    MushafAyahMarkPainter mark_;
    std::optional<std::pair<QString, QColor>> layoutKey_;
    bool loadEnded_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
