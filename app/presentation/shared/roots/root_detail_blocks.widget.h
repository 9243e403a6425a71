#pragma once
// The text elements of a root's details: a section title, a Markdown block ("لا يوجد" when
// blank) and the translucent floating card of the roots home board.

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform {
class MarkdownView;
}

namespace app {

class InkText;

class RootDetailSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit RootDetailSectionHeader(QString title, QWidget* parent = nullptr);
    InkText* titleText() const { return title_; }

private:
    InkText* title_;
};

class RootDetailInfoBlock : public QWidget {
    Q_OBJECT
public:
    RootDetailInfoBlock(std::optional<QString> text, double fontSize, QWidget* parent = nullptr);
    platform::MarkdownView* view() const { return view_; }
    // The Markdown the block shows.
    static QString shownMarkdown(const std::optional<QString>& text);

private:
    platform::MarkdownView* view_;
};

class FloatingCard : public QWidget {
    Q_OBJECT
public:
    FloatingCard(QWidget* child, QMargins padding, std::optional<QColor> borderColor = {}, QMargins margin = {},
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QMargins margin_;
    std::optional<QColor> border_;
};

}  // namespace app
