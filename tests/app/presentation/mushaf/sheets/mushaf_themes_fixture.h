/*
 * Gives each test a fresh navigator around one shared shipped mushaf, whose storage and colour
 * service outlive the test and are therefore emptied by hand before and after it. A test queues
 * colours in picks, acts on a sheet, moves the manual clock with run or waitFor, and then reads
 * asked, stored or snack. The picker hook and the app theme are global, so SetUp points them at
 * this fixture and TearDown puts them back once the widgets are gone.
 */
#pragma once
// The theme sheets over the shipped mushaf's colour configuration, page data and fonts, inside
// a navigator with the reader's route, a colour picker that answers from a queue, and the
// manual clock. Every test starts from an empty theme store and leaves one behind.

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace mushaf_testing {

class ThemesTest : public ::testing::Test, public ManualFrames {
protected:
    static void SetUpTestSuite() { app::AppTheme::loadFonts(); }
    void SetUp() override {
        shipped = &ShippedMushaf::instance();
        colors = shipped->colors;
        clearStore();
        auto& theme = app::AppTheme::instance();
        // With no transition a change of mode lands at once, so a test need not wait for a blend
        // to end.
        theme.transitionMs = 0;
        theme.mode = app::ThemeMode::light;
        theme.removeTransparency = false;
        app::mushafColorPicker() = [this](QColor initial, QString title) -> QCoro::Task<std::optional<QColor>> {
            asked.append({initial, title});
            // An empty queue answers nullopt, which the sheets see as a dismissed picker.
            std::optional<QColor> next = picks.isEmpty() ? std::nullopt : picks.takeFirst();
            co_return next;
        };
        root = std::make_unique<platform::NavRoot>();
        root->nav().setAnimationsEnabled(false);
        // The width is read here, so a derived fixture that wants another one must set it before
        // calling this SetUp.
        root->resize(width, 1000);
        root->start({{QStringLiteral("/home"), [] { return new QWidget; }, nullptr, std::nullopt},
                     {QStringLiteral("/mushaf"), [] { return new QWidget; }, nullptr, std::nullopt}},
                    QStringLiteral("/home"));
        root->show();
        auto pushing = root->nav().push(QStringLiteral("/mushaf"));
        Q_UNUSED(pushing);
        run(32);
    }
    void TearDown() override {
        // The widgets go first, while the picker, the store and the theme they use are still in
        // place.
        root.reset();
        app::mushafColorPicker() = nullptr;
        clearStore();
        app::AppTheme::instance().mode = app::ThemeMode::light;
        app::AppTheme::instance().transitionMs = 200;
        drain();
    }
    void clearStore() {
        for (const char* key : {"mushaf_custom_themes", "mushaf_theme_light", "mushaf_theme_dark", "mushaf_header_style",
                                "ayah_endings_color", "show_occurrence_numbers", "color_functional_words",
                                "show_occurrence_numbers_for_functional", "functional_words_color",
                                "occurrence_numbers_text_color"})
            shipped->storage.remove(QString::fromLatin1(key));
        // Removing the keys does not touch what the service already holds, so it has to read the
        // emptied store again, here for the light brightness.
        colors->load(true, false);
    }
    platform::Nav& nav() { return root->nav(); }
    // The text of the snack bar on show (empty when none).
    QString snack() const {
        QWidget* bar = root->nav().currentSnackBar();
        if (!bar) return {};
        QStringList texts;
        // Joins every label under the bar, so the text of an action label would be part of the
        // result too.
        for (auto* label : bar->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char(' '));
    }
    template <typename T>
    T* shown() const {
        return root->findChild<T*>();
    }
    bool waitFor(const std::function<bool()>& done) {
        // Gives up after 600 rounds, 9600 ms of manual time. The real sleep in each round lets
        // work on other threads go on, which the manual clock cannot drive.
        for (int i = 0; i < 600 && !done(); ++i) {
            run(16);
            QThread::msleep(1);
        }
        return done();
    }
    std::optional<QString> stored(const char* key) const { return shipped->storage.getString(QString::fromLatin1(key)); }
    app::MushafCustomTheme customOf(const char* presetId, const QString& name) const {
        // Looks the preset up among the light ones whatever mode the app is in.
        return app::MushafCustomTheme::from(app::mushafPresetById(QString::fromLatin1(presetId), app::MushafBrightness::light),
                                            app::newMushafCustomThemeId(), name);
    }

    int width = 800;
    ShippedMushaf* shipped = nullptr;
    app::MushafColorConfigService* colors = nullptr;
    std::unique_ptr<platform::NavRoot> root;
    // Taken from the front, one per opened picker; a queued nullopt dismisses the picker at that
    // turn.
    QList<std::optional<QColor>> picks;
    QList<std::pair<QColor, QString>> asked;
};

}  // namespace mushaf_testing
