#pragma once
// The works and data this build ships, each with the licence its terms give and the address its
// credit links to: the About screen lists them as they stand here.

#include <QList>
#include <QString>

namespace app {

struct AboutCredit {
    QString id;       // the row's object name: "credit" + id
    QString title;    // the work or data set and who made it
    QString covers;   // what of it the app ships
    QString licence;  // its licence or terms
    QString link;     // the credit's address
};

const QList<AboutCredit>& aboutCredits();

}  // namespace app
