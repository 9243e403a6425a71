#pragma once
// How a root is named wherever it is shown: its name in one line scaled to fit, with its actions
// fan or an add-to-group button after it (and, when balanced, an invisible twin before it so
// the name stays centred), and the glass chip that carries its short meanings and labels.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/text.style.h"
#include "app/infrastructure/widgets/glass.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class InkText;

class RootNameWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> text;
        std::optional<TextStyle> style;
        Qt::Alignment textAlign = Qt::AlignCenter;
        bool showAddToGroup = false;
        QWidget* fan = nullptr;  // a RootActionsFan, taken over
        bool balanced = false;
        std::optional<double> letterSpacing;
        bool spacedLetters = false;
        // The name's soft glow, in the name's own colour family.
        std::function<QColor(const ThemeData&)> color;
        std::function<QColor(const ThemeData&)> glow;
    };
    explicit RootNameWidget(Options options, QWidget* parent = nullptr);

    // What the name shows after trimming and letter splitting.
    static QString shownText(const std::optional<QString>& text, bool spacedLetters);
    InkText* nameText() const { return name_; }
    QWidget* twin() const { return twin_; }
    QWidget* trailing() const { return trailing_; }
    QWidget* addToGroupButton() const { return addButton_; }

private:
    QWidget* trailingSlot(bool interactive);
    Options options_;
    QString trimmed_;
    InkText* name_ = nullptr;
    QWidget* twin_ = nullptr;
    QWidget* trailing_ = nullptr;
    QWidget* addButton_ = nullptr;
};

class RootMeaningGlassChip : public GlassPill {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    RootMeaningGlassChip(QString text, bool inPane, QWidget* icon = nullptr, ColorOf color = {},
                         std::function<void()> onTap = {}, QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool isButton() const { return bool(onTap_); }
    static GlassPill::Style chipStyle(bool inPane);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString text_;
    std::function<void()> onTap_;
};

}  // namespace app
