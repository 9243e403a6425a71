#pragma once
// Screenshots that tests write for a person to look at: into a temporary folder of the running
// test, so that parallel runs never collide, and also into $TAVREL_SHOT_DIR when it is set.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

inline bool saveShot(const QImage& image, const QString& name) {
    // One folder per test: a new test (name differs) gets a fresh one.
    static std::unique_ptr<QTemporaryDir> folder;
    static QString owner;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString test = info ? QString("%1.%2").arg(info->test_suite_name(), info->name()) : QString();
    if (!folder || owner != test) {
        folder = std::make_unique<QTemporaryDir>();
        owner = test;
    }
    if (!folder->isValid()) return false;
    const bool saved = image.save(folder->filePath(name));
    const QString keep = qEnvironmentVariable("TAVREL_SHOT_DIR");
    if (!keep.isEmpty() && QDir().mkpath(keep)) image.save(QDir(keep).filePath(name));
    return saved;
}

inline bool saveShot(const QPixmap& pixmap, const QString& name) { return saveShot(pixmap.toImage(), name); }

}  // namespace testing_support
