#pragma once
// One verse as a run of styled elements: its Uthmani words between ornate brackets, with its
// number in Arabic-Indic digits and the chosen words highlighted. Every screen that shows a
// verse outside the mushaf builds it here.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/infrastructure/theme/text.style.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class QWidget;
class QTextDocument;

namespace app {

struct TextShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    bool operator==(const TextShadow&) const = default;
};

struct AyahSpan {
    QString text;
    TextStyle style;  // always carries its colour
    QList<TextShadow> shadows;
    bool highlighted = false;
    bool operator==(const AyahSpan&) const = default;
};

struct AyahSpansOptions {
    // Whose theme to use; the app's current theme when none.
    const QWidget* context = nullptr;
    std::optional<double> height;
    std::optional<QColor> textColor;
    std::optional<QColor> highlightColor;
    bool boldHighlight = false;
    QList<TextShadow> highlightShadows;
    std::optional<QColor> ornamentColor;
    std::optional<double> ornamentFontSize;
    std::optional<QColor> numberColor;
    std::optional<double> numberFontSize;
    std::optional<int> maxWords;
    bool keepEndTogether = false;
};

QList<AyahSpan> buildAyahSpans(const QuranAyah& ayah, double fontSize, const AyahSpansOptions& options = {});

// Registers the verse, number and ornament fonts once (their files carry longer family names).
void ensureAyahFontsLoaded();

// Lays the elements out right to left in a document of the given width and alignment.
// keepGlyphs keeps the shaped lines for drawing: a document laid out once and painted often
// then draws without shaping the verse again.
void fillAyahDocument(QTextDocument& document, const QList<AyahSpan>& spans, Qt::Alignment alignment,
                      bool shadowPass = false, bool keepGlyphs = false);

}  // namespace app
