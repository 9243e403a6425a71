#pragma once
// The search screens over the shipped Quran database: the search and Quran services of the
// field's fixture, a navigator for sheets and dialogs at a window size, the virtual clock for
// animations, and helpers that find widgets by name and click them.

#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/shared/search/search_field_fixture.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace search_testing {

class SearchScreensTest : public SearchFieldTest {
protected:
    void SetUp() override {
        SearchFieldTest::SetUp();
        if (IsSkipped()) return;
        auto& theme = AppTheme::instance();
        theme.transitionMs = 0;
        theme.reduceMotion = true;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(700, 900);
        nav().setAnimationsEnabled(false);
        nav().setRoutes({{QStringLiteral("/main"), [] { return new QWidget; }, nullptr, std::nullopt}});
        nav().offAll(QStringLiteral("/main"));
        root->show();
        settle();
    }
    void TearDown() override {
        if (root) root.reset();
        settle();
        AppTheme::instance().reduceMotion = false;
        AppTheme::instance().mode = ThemeMode::light;
        SearchFieldTest::TearDown();
    }

    platform::Nav& nav() { return root->nav(); }
    void resizeWindow(QSize size) {
        root->resize(size);
        settle(6);
    }
    template <typename T = QWidget>
    T* named(const QString& name, QWidget* in = nullptr) const {
        return (in ? in : root.get())->findChild<T*>(name);
    }
    static void click(QWidget* w, QPoint at = {}) {
        ASSERT_TRUE(w);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->click();
        } else {
            const QPoint p = at.isNull() ? w->rect().center() : at;
            QTest::mouseClick(w, Qt::LeftButton, {}, p);
        }
        settle(4);
    }
    void setDark(bool dark) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        settle(6);
    }
    QImage windowShot() { return root->grab().toImage(); }

    std::unique_ptr<platform::NavRoot> root;
};

// Frames of the virtual clock, 16 ms apart.
inline void runFrames(platform::VirtualClock& clock, qint64 ms) {
    for (qint64 t = 0; t < ms; t += 16) {
        clock.advance(16);
        QCoreApplication::processEvents();
    }
}

}  // namespace search_testing
