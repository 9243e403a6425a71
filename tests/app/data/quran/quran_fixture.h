#pragma once
// A Quran database made from the SQL sample, served by the real database provider.

#include "app/infrastructure/helpers/database_provider.h"
#include "tests/support/async.h"
#include "tests/support/sql_fixture.h"

#include <QTemporaryDir>

#include <memory>

namespace quran_testing {

inline QString fixtureScript() {
    return QStringLiteral(TAVREL_SOURCE_DIR "/tests/app/data/quran/fixtures/quran_sample.sql");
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

}  // namespace quran_testing
