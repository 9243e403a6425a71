#pragma once
// What the learning path benchmarks share: the fake service with the learner's storage and the
// learning path service over it, a counter of paints, and a wait that turns the event loop until
// a condition holds.

#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <functional>
#include <memory>

namespace bench {

// Counts the paints of the widgets it filters.
class PaintSpy : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

inline void spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// The fonts and theme installed with the end states of every animation: the figures are the
// work and its paint, not the motion.
inline void installStillTheme() {
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;
}

// The learning path service (and the learning service) over a fake service on 127.0.0.1.
struct PathServices {
    testing_support::FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage = std::make_shared<testing_support::MemoryStorageProvider>();
    std::shared_ptr<app::HttpHelperImpl> http =
        std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), storage.get());
    std::shared_ptr<app::LearningPathService> paths = std::make_shared<app::LearningPathService>(
        std::make_shared<app::LearningPathRepository>(std::static_pointer_cast<app::HttpHelper>(http)),
        std::static_pointer_cast<app::StorageProvider>(storage));
    std::shared_ptr<app::LearningService> learning = std::make_shared<app::LearningService>(
        std::make_shared<app::LearningRepository>(std::static_pointer_cast<app::HttpHelper>(http)));
};

}  // namespace bench
