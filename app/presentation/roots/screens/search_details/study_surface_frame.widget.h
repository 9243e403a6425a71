#pragma once
// The frame every study surface of the two-pane root page stands in: a titled header with its
// close button "إغلاق" (and an optional trailing action before it), optional segments under
// the header, the body, an optional footer and the bottom room the page asks for. The frame
// takes the keyboard focus once it has been shown, so that Escape reaches the page's keyboard
// layer at once and Tab moves into the surface.

#include "app/infrastructure/widgets/kit_button.widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace app {

class IconButton;

// A text button of the surfaces: an optional icon and the label, both in the primary colour.
KitButton* surfaceTextButton(QString icon, QString label);

class StudySurfaceFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 48;
    static constexpr int kCloseIcon = 20;
    static constexpr int kSegmentsGap = 10;

    struct Parts {
        QString title;
        std::function<void()> onClose;
        QWidget* body = nullptr;
        QWidget* segments = nullptr;
        QWidget* trailing = nullptr;
        QWidget* footer = nullptr;
        int bottomInset = 0;
    };
    explicit StudySurfaceFrame(Parts parts, QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    IconButton* closeButton() const { return close_; }
    QWidget* body() const { return body_; }
    // Replaces the segments row (none removes it) or the body, keeping the rest.
    void setSegments(QWidget* segments);
    void setBody(QWidget* body);
    void setBottomInset(int inset);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    class Title;
    QString title_;
    Title* titleView_ = nullptr;
    IconButton* close_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> segmentsBox_;
    QPointer<QWidget> body_;
    QWidget* bottom_ = nullptr;
    bool focusRequested_ = false;
};

}  // namespace app
