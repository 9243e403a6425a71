/*
 * Lays out a text field and a search button in one right-to-left row. Enter and the button both
 * end in submit(), which opens the typed root's page through openRootDetails().
 */
#include "app/presentation/roots/widgets/root_search_line.widget.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/roots/roots.open.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace app {

namespace {
constexpr int kMaxWidth = 480;
constexpr int kGap = 8;
}  // namespace

RootSearchLine::RootSearchLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootSearchLine"));
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(kMaxWidth);
    auto* row = cardRow(this, {0, 0, 0, 0}, kGap);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("rootSearchLine.field"));
    field_->setPlaceholderText(QString::fromUtf8("اكتب جذراً، مثل: قول"));
    field_->setLayoutDirection(Qt::RightToLeft);
    // The stretch gives the field all the width that the button and the gap leave.
    row->addWidget(field_, 1);
    auto* go = new IconButton(QStringLiteral("search"), 22, 44, [](const ThemeData& t) { return t.colorScheme.primary; });
    go->setObjectName(QStringLiteral("rootSearchLine.go"));
    go->setToolTip(QString::fromUtf8("بحث"));
    row->addWidget(go);
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(go, &QAbstractButton::clicked, this, [this] { submit(); });
}

// Asks for the full 480, which is also the maximum, instead of the narrower width the row's
// contents would suggest; the height stays the layout's.
QSize RootSearchLine::sizeHint() const { return {kMaxWidth, QWidget::sizeHint().height()}; }

// Spaces around the text are cut, so " قول " opens "قول".
void RootSearchLine::submit() {
    const QString text = field_->text().trimmed();
    if (text.isEmpty()) return;
    // Runs on by itself: it ends when the page it opens is closed.
    openRootDetails(text, WordCategory::root);
}

}  // namespace app
