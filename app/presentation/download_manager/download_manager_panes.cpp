/*
 * Pairs a list body with a controller that the pane itself owns, so a wide layout can show a
 * section or a reciter without opening its route. Each pane makes its controller from the value
 * given to its constructor and hands the body a plain pointer to it. To show another section or
 * reciter, a new pane is made.
 */
#include "app/presentation/download_manager/download_manager_panes.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/download_manager/widgets/download_reciter_surahs_body.widget.h"
#include "app/presentation/download_manager/widgets/download_section_body.widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {
// The reciter heading
constexpr int kHeadingTop = 16, kHeadingSide = 16, kHeadingBottom = 4;
}  // namespace

// controller_ is declared before body_ and initialised in the member list, so it is ready when the
// body asks for its pointer.
DownloadSectionPane::DownloadSectionPane(DownloadSection section, double topInset, QWidget* parent)
    : QWidget(parent), section_(section), controller_([section] { return std::make_shared<DownloadManagerSectionController>(section); }) {
    setObjectName(QStringLiteral("downloadSectionPane"));
    body_ = new DownloadSectionBody(controller_.get(), topInset, this);
}

// The body is in no layout, so it is sized by hand here.
void DownloadSectionPane::resizeEvent(QResizeEvent*) { body_->setGeometry(rect()); }

DownloadReciterPane::DownloadReciterPane(DownloadAudioReciter reciter, QWidget* parent)
    : QWidget(parent), reciter_(reciter), controller_([reciter] { return std::make_shared<DownloadManagerAudioReciterController>(reciter); }) {
    setObjectName(QStringLiteral("downloadReciterPane"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* headingBox = new QWidget;
    auto* hl = new QVBoxLayout(headingBox);
    hl->setContentsMargins(kHeadingSide, kHeadingTop, kHeadingSide, kHeadingBottom);
    QLabel* heading = textLabel(reciter_.name, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface);
    heading->setObjectName(QStringLiteral("downloadReciterPane.heading"));
    hl->addWidget(heading);
    // Only the heading is capped, at 600; the list below is added straight to the column and may
    // use the full width.
    col->addLayout(cappedColumn(headingBox, int(kHeadingMaxWidth)));
    // The top inset is 0 because the heading already stands above the list. The body gets its
    // parent when the column takes it in.
    body_ = new DownloadReciterSurahsBody(controller_.get(), 0);
    col->addWidget(body_, 1);
}

}  // namespace app
