#pragma once
// Small helpers many screens share: colours from hex text, root letters, Arabic-Indic digits,
// opening links, footnotes and formatted definition text.

#include "app/infrastructure/theme/text.style.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace app {

// One styled element of a formatted text.
struct TextSpan {
    QString text;
    TextStyle style;
    bool operator==(const TextSpan&) const = default;
};

class AppUtils {
public:
    static QColor tryParseHexColor(const std::optional<QString>& text, const QColor& fallback);
    static QString splitRootLetters(const std::optional<QString>& text);
    static QString toArabicNumbers(qint64 value);
    // A left-to-right run (a folder, an address) kept whole inside right-to-left text: without the
    // marks a path's leading "/" is drawn at its other end.
    static QString leftToRightRun(const QString& text);

    // Opens http, https and mailto links in the external handler; the app's own "tavrel" links
    // and the maker's site links under /roots, /quran and /map go to the deep-link handler; every
    // other scheme, file paths and UNC paths are refused. Returns what it did: unopened when the
    // external handler did not take the link (no application for it).
    enum class OpenResult { ignored, refused, deepLink, external, unopened };
    static OpenResult openUrl(const std::optional<QString>& link);

    // Replaceable for tests and for the deep-link service.
    using Launcher = std::function<bool(const QUrl&)>;
    static void setExternalLauncher(Launcher launcher);  // empty restores QDesktopServices
    static void setDeepLinkHandler(std::function<void(const QUrl&)> handler);  // empty: hand to the OS

    static QString processText(const QString& text);
    // Bold (**…**) and Quran quotations (﴿…﴾) as styled elements; quotations take the theme's
    // AppColors primary (or the colour given).
    static QList<TextSpan> buildFormattedDefinitionSpans(const QString& text, const TextStyle& style);
    static QList<TextSpan> buildFormattedDefinitionSpans(const QString& text, const TextStyle& style,
                                                         const QColor& quoteColor);
    // Rich text for a QLabel from styled elements.
    static QString spansToHtml(const QList<TextSpan>& spans);
};

}  // namespace app
