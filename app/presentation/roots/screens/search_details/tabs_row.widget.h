#pragma once
// The root page's two tabs in one pill, the meaning and the verses with their count, with a
// highlight that slides between them; the arrow keys pick the tab on their side.

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

class TabsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;
    TabsRow(int selected, std::optional<int> ayahCount, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int selected() const { return selected_; }
    void setSelected(int index);
    void setAyahCount(std::optional<int> count);
    QAbstractButton* tab(int index) const { return index == 0 ? meaning_ : ayahs_; }
    // Selects the tab on the side of the arrow (right: true) and moves the focus to it.
    void stepTo(bool right);
    double highlightPosition() const { return highlight_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveHighlight();
    int selected_;
    std::function<void(int)> onSelect_;
    QAbstractButton* meaning_;
    QAbstractButton* ayahs_;
    platform::TweenRunner* slide_;
    double highlight_ = 0;  // 0 at the start tab, 1 at the other
};

}  // namespace app
