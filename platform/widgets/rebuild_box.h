#pragma once
// A widget whose content is made by a builder; it is made again when an observable that the
// builder read changes (coalesced to one rebuild per event-loop turn).

#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class Effect;

class RebuildBox : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;
    explicit RebuildBox(Builder builder, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    int buildCount() const { return builds_; }

signals:
    void rebuilt();

private:
    void rebuild();
    Builder builder_;
    QPointer<QWidget> content_;
    Effect* effect_ = nullptr;
    int builds_ = 0;
};

}  // namespace platform
