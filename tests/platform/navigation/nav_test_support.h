#pragma once
// Shared elements of the navigator tests: a root on the offscreen platform, a screen that names
// itself, and a way to collect a route's result.

#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace navtest {

// Runs what the event loop would run next: queued calls and deferred deletions.
inline void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline QWidget* label(const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(text);
    return l;
}

inline platform::Page page(const QString& name, std::shared_ptr<platform::Binding> binding = nullptr) {
    return platform::Page{name, [name] { return label(name); }, std::move(binding), std::nullopt};
}

// Stores a route's result when it arrives.
struct Result {
    std::optional<QVariant> value;
};
inline QCoro::Task<> collect(QCoro::Task<QVariant> task, std::shared_ptr<Result> out) {
    out->value = co_await std::move(task);
}
inline std::shared_ptr<Result> resultOf(QCoro::Task<QVariant> task) {
    auto out = std::make_shared<Result>();
    collect(std::move(task), out);
    return out;
}

class NavFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        root = std::make_unique<platform::NavRoot>();
        root->resize(480, 800);
        nav().setAnimationsEnabled(false);
    }
    void TearDown() override {
        root.reset();
        settle();
        platform::Registry::instance().reset();
    }
    platform::Nav& nav() { return root->nav(); }
    QStringList names() const {
        QStringList list;
        for (const auto& r : root->nav().stack()) list.append(r.name);
        return list;
    }
    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace navtest
