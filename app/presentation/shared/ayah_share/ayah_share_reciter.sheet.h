#pragma once
// The picker of the verse video's reciter: the 41 per-ayah reciters in table order, the current
// one in the primary colour with a check mark.

#include "app/data/models/audio/reciter_ref.model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;

namespace app {

class AyahShareReciterSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    explicit AyahShareReciterSheet(ReciterRef current, QWidget* parent = nullptr);
    QList<QAbstractButton*> rows() const { return rows_; }

private:
    QList<QAbstractButton*> rows_;
};

QCoro::Task<std::optional<ReciterRef>> showAyahShareReciterSheet(ReciterRef current);

}  // namespace app
