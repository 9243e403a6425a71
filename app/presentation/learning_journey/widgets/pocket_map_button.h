#pragma once
// The small pill in a learning journey's bar that leads back to the plan ("رحلتي", or
// "خطة مراجعتي" for review).

#include "app/data/models/learning_path.model.h"

#include "app/infrastructure/widgets/tap.widget.h"

namespace app {

class PocketMapButton : public TapWidget {
    Q_OBJECT
public:
    explicit PocketMapButton(LearningPathPurpose purpose, QWidget* parent = nullptr);
    QString text() const;
    LearningPathPurpose purpose() const { return purpose_; }
    void activate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void tapped() override { activate(); }

private:
    LearningPathPurpose purpose_;
};

}  // namespace app
