#pragma once
// Window classes by width, the builder that hands the class to a layout, and the width cap.

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

// Ordered: "wide" means expanded or large.
enum class WindowClass { compact, medium, expanded, large };

namespace WindowClasses {
inline constexpr double kMediumFrom = 600;
inline constexpr double kExpandedFrom = 840;
inline constexpr double kLargeFrom = 1200;

// The class of a width in logical pixels; a width that is not a number is large.
WindowClass fromWidth(double width);
// The class of a maximum width handed down by the layout (the space a widget may take).
inline WindowClass fromConstraints(double maxWidth) { return fromWidth(maxWidth); }
// The class of the window that holds the widget (its logical width).
WindowClass ofWindow(const QWidget* widget);
inline bool isWide(WindowClass c) { return int(c) >= int(WindowClass::expanded); }
const char* name(WindowClass c);
}  // namespace WindowClasses

// Rebuilds its child whenever the class of its own width changes (not the window's), handing the
// builder the class and its current size.
class WindowClassBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent, WindowClass cls, QSize size)>;
    explicit WindowClassBuilder(Builder builder, QWidget* parent = nullptr);

    WindowClass windowClass() const { return class_; }
    QWidget* content() const { return content_; }
    int buildCount() const { return builds_; }

signals:
    void windowClassChanged(app::WindowClass cls);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    Builder builder_;
    WindowClass class_ = WindowClass::compact;
    QPointer<QWidget> content_;
    int builds_ = 0;
};

// Centres its child and caps its width at maxWidth; a narrower child keeps its width.
class WidthLimiter : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultMaxWidth = 600;
    explicit WidthLimiter(QWidget* child, double maxWidth = kDefaultMaxWidth, QWidget* parent = nullptr);

    void setMaxWidth(double w);
    double maxWidth() const { return maxWidth_; }
    QWidget* child() const { return child_; }

    // The room on each side of a centred column of maxWidth within an available width
    // (infinite: 0).
    static double gutter(double availableWidth, double maxWidth = kDefaultMaxWidth);
    // The insets with the gutter added left and right (unchanged when the gutter is 0).
    static QMarginsF scrollPadding(double availableWidth, const QMarginsF& insets,
                                   double maxWidth = kDefaultMaxWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void place();
    QPointer<QWidget> child_;
    double maxWidth_;
};

}  // namespace app
