// The geolocation module: Qt Positioning behind one entry point, loaded the first time the
// geolocation channel is called, so that a start neither loads nor initialises Qt Positioning.
#include "plugins/geolocation/geolocation_backend.h"

#include <QGeoPositionInfoSource>

extern "C" Q_DECL_EXPORT plugins::GeolocationBackend* tavrel_geolocation_backend() {
    return plugins::makePositionBackend([](QObject* parent) { return QGeoPositionInfoSource::createDefaultSource(parent); })
        .release();
}
