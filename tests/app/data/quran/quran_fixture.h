#pragma once
// A Quran database made from the SQL sample, served by the real database provider.

#include "app/infrastructure/helpers/database_provider.h"
#include "tests/support/async.h"
#include "tests/support/sql_fixture.h"

#include <QTemporaryDir>

#include <memory>
#include "test_dirs.h"

namespace quran_testing {

inline QString fixtureScript() {
    return (testdirs::source() + QStringLiteral("/tests/app/data/quran/fixtures/quran_sample.sql"));
}

class QuranFixtureDb {
public:
    QuranFixtureDb() {
        asset_ = testing_support::writeSqliteFileFromScript(dir_.filePath("asset.db"), fixtureScript());
        provider = std::make_unique<app::DatabaseProviderImpl>(dir_.filePath("support"), asset_);
        testing_support::runTask(provider->init());
    }
    std::unique_ptr<app::DatabaseProviderImpl> provider;

private:
    QTemporaryDir dir_;
    QString asset_;
};

// One fixture database per test suite: making it is the slow part of these tests.
class SharedQuranDb {
public:
    static void acquire() {
        if (!instance()) instance() = std::make_unique<QuranFixtureDb>();
    }
    static void release() { instance().reset(); }
    static app::DatabaseProviderImpl* provider() { return instance()->provider.get(); }

private:
    static std::unique_ptr<QuranFixtureDb>& instance() {
        static std::unique_ptr<QuranFixtureDb> db;
        return db;
    }
};

}  // namespace quran_testing
