/*
 * Parses colours and marked-up text, and routes links to the deep-link handler or an external
 * launcher. Definition text runs through collectSpans into styled spans, which spansToHtml joins
 * into rich text, while processText works on plain text and moves its notes to the end. The
 * launcher and the handler are process-wide functions that openUrl consults at each call, with
 * QDesktopServices standing in when the launcher is empty.
 */
#include "app/infrastructure/utils/app_utils.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/digits.h"

#include <QDesktopServices>
#include <QRegularExpression>

#include <tavrel/build_settings.h>

namespace app {

namespace {

AppUtils::Launcher& externalLauncher() {
    static AppUtils::Launcher l;
    return l;
}
std::function<void(const QUrl&)>& deepLinkHandler() {
    static std::function<void(const QUrl&)> h;
    return h;
}

bool launchExternal(const QUrl& url) {
    if (externalLauncher()) return externalLauncher()(url);
    return QDesktopServices::openUrl(url);
}

bool isMakerHost(const QString& host) {
    const QString h = host.toLower();
    const QString site = QString::fromUtf8(tavrel::build::kMakerSite).toLower();
    return h == site || h == QStringLiteral("www.") + site;
}

// Appends to out in reading order. "a **b ﴿c﴾** d" gives "a ", then from the inner call "b " in
// bold and "﴿c﴾" in bold and the quote colour, then " d". Marks without a partner stay in the text
// as they are.
void collectSpans(const QString& text, const TextStyle& style, const QColor& quote, QList<TextSpan>& out) {
    static const QRegularExpression re(QStringLiteral("\\*\\*(.+?)\\*\\*|﴿([^﴿﴾]+)﴾"),
                                       QRegularExpression::DotMatchesEverythingOption);
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > last) out.append({text.mid(last, m.capturedStart() - last), style});
        // Group 1 starts at -1 when the quotation branch matched. Bold text is searched again for
        // quotations, but a quotation is taken whole, so asterisks inside it are kept.
        if (m.capturedStart(1) >= 0) {
            collectSpans(m.captured(1), style.withWeight(700), quote, out);
        } else {
            out.append({QStringLiteral("﴿") + m.captured(2) + QStringLiteral("﴾"), style.withColor(quote)});
        }
        last = m.capturedEnd();
    }
    if (last < text.size()) out.append({text.mid(last), style});
}

}  // namespace

// Takes RRGGBB or AARRGGBB with an optional "#"; anything else gives the fallback.
QColor AppUtils::tryParseHexColor(const std::optional<QString>& text, const QColor& fallback) {
    if (!text || text->isEmpty()) return fallback;
    QString hex = *text;
    if (hex.startsWith('#')) hex.remove(0, 1);
    if (hex.size() != 6 && hex.size() != 8) return fallback;
    for (QChar c : hex) {
        // toUInt would accept a "0x" prefix or a sign, so the characters are checked first.
        // isDigit also passes digits of other scripts, which is why ok is still tested below.
        if (!c.isDigit() && !(c.toLower() >= 'a' && c.toLower() <= 'f')) return fallback;
    }
    bool ok = false;
    quint32 v = hex.toUInt(&ok, 16);
    if (!ok) return fallback;
    // Six digits carry no alpha, so the colour is made opaque: "1A2B3C" becomes 0xFF1A2B3C.
    if (hex.size() == 6) v |= 0xFF000000u;
    return QColor::fromRgba(v);
}

QString AppUtils::leftToRightRun(const QString& text) { return QChar(0x200E) + text + QChar(0x200E); }

// Existing spaces are dropped before the letters are joined, so "كتب" and "ك ت ب" both give "ك ت
// ب". A vowel sign would count as a letter of its own.
QString AppUtils::splitRootLetters(const std::optional<QString>& text) {
    const QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty()) return {};
    QStringList letters;
    for (QChar c : t) {
        const QString s(c);
        if (!s.trimmed().isEmpty()) letters << s;
    }
    return letters.join(' ');
}

QString AppUtils::toArabicNumbers(qint64 value) { return toArabicDigits(QString::number(value)); }

AppUtils::OpenResult AppUtils::openUrl(const std::optional<QString>& link) {
    if (!link) return OpenResult::ignored;
    const QString text = link->trimmed();
    if (text.isEmpty()) return OpenResult::ignored;
    // UNC and Windows drive paths are never links.
    if (text.startsWith(QStringLiteral("\\\\")) || text.startsWith(QStringLiteral("//")) ||
        QRegularExpression(QStringLiteral("^[A-Za-z]:[\\\\/]")).match(text).hasMatch())
        return OpenResult::refused;
    // Strict parsing does not repair a malformed link, as Qt's tolerant mode would; such a link is
    // ignored.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return OpenResult::ignored;
    const QString scheme = url.scheme().toLower();
    // A bare "example.org/x" parses as a relative path and ends here.
    if (scheme.isEmpty()) return OpenResult::refused;

    auto toDeepLink = [](const QUrl& u) {
        if (deepLinkHandler()) deepLinkHandler()(u);
        else launchExternal(u);  // the platform hands our own scheme back to the running app
        // The answer is deepLink even when the link went to the launcher, whose own result is not
        // passed on.
        return OpenResult::deepLink;
    };

    if (scheme == QStringLiteral("tavrel")) return toDeepLink(url);
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        if (url.host().isEmpty()) return OpenResult::refused;
        const QString path = url.path();
        // Whole first segments only: "/roots-guide" is a web page, not a root.
        auto under = [&path](const QString& section) { return path == section || path.startsWith(section + u'/'); };
        if (isMakerHost(url.host()) &&
            (under(QStringLiteral("/roots")) || under(QStringLiteral("/quran")) || under(QStringLiteral("/map")))) {
            // Only the scheme changes; host, path and query reach the handler as they were.
            QUrl deep = url;
            deep.setScheme(QStringLiteral("tavrel"));
            return toDeepLink(deep);
        }
        return launchExternal(url) ? OpenResult::external : OpenResult::unopened;
    }
    if (scheme == QStringLiteral("mailto")) {
        // The address is the path of a mailto link, so "mailto:?subject=x" names no recipient and
        // is refused.
        if (url.path().isEmpty()) return OpenResult::refused;
        return launchExternal(url) ? OpenResult::external : OpenResult::unopened;
    }
    return OpenResult::refused;
}

void AppUtils::setExternalLauncher(Launcher launcher) { externalLauncher() = std::move(launcher); }
void AppUtils::setDeepLinkHandler(std::function<void(const QUrl&)> handler) { deepLinkHandler() = std::move(handler); }

// Replaces each [[note]] by a number and lists the notes below the text. "a[[x]]b[[ ]]c" gives "a
// [1] bc" and the line "[1] x": a blank note vanishes with its brackets and uses up no number.
// Text without notes gets no heading.
QString AppUtils::processText(const QString& text) {
    if (text.isEmpty()) return {};
    static const QRegularExpression re(QStringLiteral("\\[\\[(.*?)\\]\\]"),
                                       QRegularExpression::DotMatchesEverythingOption);
    QString out;
    QStringList notes;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString note = m.captured(1).trimmed();
        if (!note.isEmpty()) {
            notes << note;
            out += QStringLiteral(" [%1] ").arg(notes.size());
        }
        last = m.capturedEnd();
    }
    out += text.mid(last);
    if (notes.isEmpty()) return out;
    out += QStringLiteral("\n\n\n--- المراجع والهوامش ---\n");
    // The note is filled in last, so a "%1" inside it is not taken for a placeholder.
    for (int i = 0; i < notes.size(); ++i) out += QStringLiteral("\n[%1] %2").arg(i + 1).arg(notes[i]);
    return out;
}

// The spans store the colour itself, so they have to be rebuilt to follow a theme change.
QList<TextSpan> AppUtils::buildFormattedDefinitionSpans(const QString& text, const TextStyle& style) {
    return buildFormattedDefinitionSpans(text, style, AppTheme::of(nullptr).appColors.primary);
}

QList<TextSpan> AppUtils::buildFormattedDefinitionSpans(const QString& text, const TextStyle& style,
                                                        const QColor& quoteColor) {
    QList<TextSpan> out;
    collectSpans(text, style, quoteColor, out);
    return out;
}

QString AppUtils::spansToHtml(const QList<TextSpan>& spans) {
    QString html;
    for (const TextSpan& s : spans) {
        // Escaping comes before the line breaks are inserted; the other way round the <br/> tags
        // would be escaped too.
        QString element = s.text.toHtmlEscaped();
        element.replace('\n', QStringLiteral("<br/>"));
        // The two-argument arg fills both places in one pass, so percent signs in the text stay
        // untouched.
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(s.style.css(), element);
    }
    return html;
}

}  // namespace app
