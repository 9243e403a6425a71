// The type information sheet of the map screen: a dialog on wide windows, a bottom sheet with a
// grabber on narrow ones, both with the provider's description at a line height of 1.8.

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"
#include "app/presentation/map/map.screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
constexpr double kLineHeight = 1.8;
constexpr double kDialogMaxWidth = 560;
constexpr int kHeadingIcon = 22;
constexpr int kBodyPadding = 20;

// The description as rich text whose lines stand 1.8 apart.
QLabel* descriptionLabel(const QString& text) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("map.typeInfo.body"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Escaping comes before the line breaks are put in; the other way round the br tags would be
    // escaped too and show up as text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // A fixed line height: a proportional one also multiplies the font's own leading.
    const int px = int(std::round(AppTheme::of(nullptr).textTheme.bodyLarge.size * kLineHeight));
    label->setFont(AppTheme::of(nullptr).textTheme.bodyLarge.font());
    // The text goes in with the last arg call, so a "%1" or "%2" inside the description is left
    // alone. Put in first, it would be taken for a place marker by the next call.
    label->setText(QStringLiteral("<div dir=\"rtl\" style=\"line-height:%1px;\">%2</div>").arg(px).arg(html));
    // Keeps the description as it was passed, since text() on this label now returns the markup.
    label->setProperty("plainText", text);
    setTextTone(label, TextTone::onSurface);
    return label;
}

// The scroll area takes ownership of the body. Give the body its layout before calling this, as
// both callers do: QScrollArea does not show a widget whose layout is added after setWidget.
QScrollArea* scrolling(QWidget* body) {
    auto* scroll = plainScrollArea();
    scroll->setWidget(body);
    return scroll;
}

}  // namespace

// Gathers name and description first and builds the widgets in a callback handed to showAppSheet.
// With no controller or an empty provider list it returns and no sheet opens.
void MapScreen::showTypeInfo() {
    if (!controller_ || controller_->providers().isEmpty()) return;
    // The first provider stands in when no typeId equals the current graph type, so the pointer is
    // never left unset; the check above guarantees that a first one exists.
    GraphDataProvider* provider = controller_->providers().first().get();
    for (const auto& p : controller_->providers())
        if (p->typeId() == controller_->graphType.peek()) provider = p.get();
    const QString name = provider->displayName();
    const QString description = provider->description();
    // Decided once and captured below, so the presentation in the options and the widget tree that
    // gets built cannot disagree. It follows the class of the window, not this screen's own wide_
    // flag.
    const bool wide = WindowClasses::isWide(WindowClasses::ofWindow(this));
    AppSheetOptions options;
    options.presentation = wide ? AppSheetPresentation::dialog : AppSheetPresentation::bottom;
    options.dialogMaxWidth = kDialogMaxWidth;
    options.isScrollControlled = true;
    options.surfaceBackground = true;
    // Captures by value: the callback holds neither the provider pointer nor a reference to a
    // local, so it does not matter when it is run.
    std::function<QWidget*()> build = [wide, name, description]() -> QWidget* {
        if (wide) {
            auto* body = new QWidget;
            auto* col = new QVBoxLayout(body);
            col->setContentsMargins(0, 0, 0, 0);
            col->addWidget(descriptionLabel(description.trimmed()));
            AppSheetScaffold::Options o;
            // The name goes in as the scaffold's title, so the body holds the description alone;
            // the narrow branch builds its own heading.
            o.title = name;
            auto* scaffold = new AppSheetScaffold(scrolling(body), o);
            scaffold->setObjectName(QStringLiteral("map.typeInfo.sheet"));
            return scaffold;
        }
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("map.typeInfo.sheet"));
        // Child widgets inherit this direction, so the heading row is mirrored as well; the
        // description also carries its own dir attribute.
        sheet->setLayoutDirection(Qt::RightToLeft);
        auto* col = new QVBoxLayout(sheet);
        col->setContentsMargins(0, 8, 0, 0);
        col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
        auto* body = new QWidget;
        auto* inner = cardColumn(body, {kBodyPadding, 8, kBodyPadding, kBodyPadding}, 12);
        auto* heading = textLabel(name, AppTheme::of(nullptr).textTheme.titleMedium.withWeight(700), TextTone::onSurface, {}, false);
        heading->setObjectName(QStringLiteral("map.typeInfo.title"));
        inner->addLayout(titledRow(new AppIcon(QStringLiteral("info"), kHeadingIcon,
                                               [](const ThemeData& t) { return t.colorScheme.primary; }),
                                   heading, 10));
        inner->addWidget(descriptionLabel(description));
        inner->addStretch(1);
        // The grabber stays outside the scroll area and so remains in place while the text moves;
        // the stretch of 1 gives the scroll area the height that is left.
        col->addWidget(scrolling(body), 1);
        return sheet;
    };
    showAppSheet(build, options);
}

}  // namespace app
