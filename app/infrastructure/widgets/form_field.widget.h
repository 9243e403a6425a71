#pragma once
// A text field of the app's forms: a framed box with a leading icon, the hint inside, an optional
// trailing control (the password eye), and the field's error message under the box. The frame is
// painted: the outline turns primary with the focus and error-coloured with an error. A field can
// follow an observable text both ways, so that two views of one controller stay in step.

#include "platform/registry/rx.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;

namespace app {

class FormField : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        outlined,  // a thin outline on the page's colour
        filled,    // a tinted box, the outline only with the focus or an error
    };
    struct Options {
        QString hint;
        QString icon;  // an icon name of assets/icons
        Look look = Look::outlined;
        bool hidden = false;    // password text
        bool readOnly = false;  // drawn paler, not editable
        bool email = false;     // typed left to right, no capitals or corrections
        bool phone = false;     // digits, left to right
    };
    explicit FormField(Options options, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const { return edit_->text(); }
    // Follows the text both ways: typing sets it, a change of it replaces what is shown.
    void bind(platform::Rx<QString>& text);
    // The message under the box; none hides it.
    void setError(std::optional<QString> message);
    std::optional<QString> error() const { return error_; }
    void setTextHidden(bool hidden);
    bool isTextHidden() const { return edit_->echoMode() != QLineEdit::Normal; }
    // A control at the end of the box (owned by the field).
    void setTrailing(QWidget* widget);

    QSize sizeHint() const override;

signals:
    // Enter (or the keyboard's action) in the field.
    void submitted();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    QRectF boxRect() const;

    Options options_;
    QWidget* box_;
    QHBoxLayout* row_;
    QLineEdit* edit_;
    QLabel* errorLabel_;
    std::optional<QString> error_;
};

}  // namespace app
