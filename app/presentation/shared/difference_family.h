#pragma once
// How a difference family is named and coloured wherever it is offered: its browse page and its
// learning card.

#include "app/data/models/learning_group_ref.model.h"

#include <QColor>
#include <QString>

namespace app {

QString differenceFamilyTitle(DifferenceType type);
QColor differenceFamilyColor(DifferenceType type);

}  // namespace app
