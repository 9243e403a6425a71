#pragma once
// The review's quick look at a root on narrow windows: the shared root flip card in the review
// green, with "أعرف" and "أحتاج مراجعة" on its back; either marks the root and closes the card.

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace app {

// Completes when the card has closed; the registered ReviewController holds the marks.
QCoro::Task<> openReviewFlip(QString root, QWidget* source);

}  // namespace app
