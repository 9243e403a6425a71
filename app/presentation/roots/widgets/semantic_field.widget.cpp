/*
 * Shows the synonyms, opposites and semantic difference of the controller's current root, with a
 * button that sends a report about it. The frame is built once in the constructor; rebuild() then
 * refills the two sections and the difference text whenever the root or the theme changes. Without
 * a controller the view stays in its empty state and the report goes out with empty names.
 */
#include "app/presentation/roots/widgets/semantic_field.widget.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/roots/widgets/root_actions_flow.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The sections
constexpr int kSectionGap = 4;
constexpr int kTitleGap = 8;
constexpr int kChipGap = 8;
// The semantic difference
constexpr int kDifferenceTop = 24;
constexpr int kDifferenceGap = 8;
// The notice and the report button
constexpr int kBadgeTop = 16;
constexpr int kReportTop = 8;
constexpr int kReportSide = 16, kReportVertical = 12;
constexpr int kReportIcon = 18;

const QString& none() {
    static const QString t = QStringLiteral("لا يوجد");
    return t;
}
}  // namespace

// The controller is looked up once, here; one registered later is not picked up by this view.
SemanticFieldView::SemanticFieldView(QWidget* parent)
    : QWidget(parent), controller_(platform::Registry::instance().tryFind<RootsController>()) {
    setObjectName(QStringLiteral("semanticField"));
    const ThemeData& t = AppTheme::of(this);
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);
    sections_ = new QWidget;
    sections_->setObjectName(QStringLiteral("semanticField.sections"));
    // rebuild() casts this widget's layout to QHBoxLayout, so it must stay a horizontal row.
    cardRow(sections_, {0, 0, 0, 0}, kSectionGap);
    column->addWidget(sections_);
    column->addSpacing(kDifferenceTop);
    auto* caption = textLabel(QStringLiteral("الفرق الدلالي"), t.textTheme.bodyMedium.withWeight(700), TextTone::onSurfaceVariant);
    column->addWidget(caption);
    column->addSpacing(kDifferenceGap);
    difference_ = textLabel(QString(), t.textTheme.bodyMedium, TextTone::outlineVariant);
    difference_->setObjectName(QStringLiteral("semanticField.difference"));
    // Lets the reader select the text with the mouse to copy it.
    difference_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(difference_);
    column->addSpacing(kBadgeTop);
    column->addWidget(new WipBadgeWidget);
    column->addSpacing(kReportTop);

    auto* report = new QPushButton(QStringLiteral("إرسال ملاحظة"));
    report->setObjectName(QStringLiteral("semanticField.report"));
    report->setProperty("variant", QStringLiteral("text"));
    report->setCursor(Qt::PointingHandCursor);
    report->setFont(t.textTheme.labelLarge.font());
    report->setContentsMargins(kReportSide, kReportVertical, kReportSide, kReportVertical);
    // Leaves room for the icon and the padding above and below it: 18 + 2 * 12 = 42.
    report->setMinimumHeight(kReportIcon + 2 * kReportVertical);
    setTextTone(report, TextTone::onSurfaceVariant);
    // The icon is made in a fixed colour, so it has to be made again on each theme change; the
    // direct call below gives the first one.
    auto retint = [report] {
        const QColor c = AppTheme::of(report).colorScheme.onSurfaceVariant;
        report->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("circle-alert")), c, QSize(kReportIcon, kReportIcon)));
    };
    retint();
    onThemeChanged(report, retint);
    // The source and root are read at the click, so the report names what is current then and not
    // what was shown when the button was built.
    connect(report, &QPushButton::clicked, this, [this] {
        if (!controller_) {
            sendRootReport(QString(), QString());
            return;
        }
        sendRootReport(reportSourceName(*controller_), reportRootText(*controller_));
    });
    report_ = report;
    column->addWidget(report);

    if (controller_) platform::ever(controller_->root, this, [this] { rebuild(); });
    // The chips take their colours when built.
    onThemeChanged(sections_, [this] { rebuild(); });
    // Fills the view with the root already set at this moment, and gives both sections their
    // "none" text when there is no root.
    rebuild();
}

QString SemanticFieldView::reportSourceName(const RootsController& controller) {
    return controller.availableTafsirs().value(controller.selectedTafsir.peek());
}

// A missing result and a result without root text both give an empty string.
QString SemanticFieldView::reportRootText(const RootsController& controller) {
    const auto& r = controller.root.peek();
    return r ? r->root.value_or(QString()) : QString();
}

QString SemanticFieldView::difference() const { return difference_->text(); }

// Takes everything from the controller's current root. A missing root leaves both lists and the
// difference text empty, so nothing of the previous root remains.
void SemanticFieldView::rebuild() {
    const std::optional<RootSearchResult> r = controller_ ? controller_->root.peek() : std::nullopt;
    synonyms_ = r ? r->synonym : QStringList();
    opposites_ = r ? r->opposite : QStringList();
    difference_->setText(r ? r->semanticDifference.value_or(QString()) : QString());
    auto* row = static_cast<QHBoxLayout*>(sections_->layout());
    // The old sections must leave the row first, or the new pair would be added after them.
    clearLayout(row, DroppedWidgets::leftShown);
    // Equal stretch shares the width evenly where the contents allow: a 404 wide row with its gap
    // of 4 gives each section 200. The top alignment keeps both titles level when one section has
    // more chips.
    row->addWidget(section(QStringLiteral("المرادفات والنظائر"), synonyms_), 1, Qt::AlignTop);
    row->addWidget(section(QStringLiteral("الأضداد والمقابلات"), opposites_), 1, Qt::AlignTop);
}

// Returns a box without a parent; the caller has to put it in a layout, which takes it over.
QWidget* SemanticFieldView::section(const QString& title, const QStringList& texts) {
    const ThemeData& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("semanticField.section"));
    auto* column = cardColumn(box, {0, 0, 0, 0}, kTitleGap);
    column->addWidget(textLabel(title, t.textTheme.bodyMedium.withWeight(700), TextTone::onSurfaceVariant));
    // An empty list keeps its title and shows the "none" text in place of the chips, so the two
    // columns stay in step.
    if (texts.isEmpty()) {
        auto* empty = textLabel(none(), t.textTheme.labelMedium, TextTone::onSurfaceVariant);
        empty->setObjectName(QStringLiteral("semanticField.none"));
        column->addWidget(empty);
        return box;
    }
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, kChipGap, kChipGap);
    for (const QString& text : texts) {
        AppChip::Options o;
        o.label = text;
        // The colours are copied into the chip's options, which is why a theme change has to go
        // through rebuild().
        o.color = t.appColors.primarySurface;
        o.border = QColor(Qt::transparent);
        o.textColor = t.colorScheme.onSurface;
        auto* chip = new AppChip(o);
        // No click is connected to these chips, so they keep the plain arrow.
        chip->setCursor(Qt::ArrowCursor);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return box;
}

}  // namespace app
