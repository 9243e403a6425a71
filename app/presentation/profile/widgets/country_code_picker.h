#pragma once
// The country code button of the phone input and the picker it opens: a searchable list of the
// profile's countries, as a dialog on wide windows and a tall bottom sheet otherwise.

#include "app/presentation/profile/controllers/profile.controller.h"

#include <QAbstractButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QPainter;
class QVBoxLayout;

namespace app {

// A country's flag: the emoji where a font can draw it, else its two letters on a small badge;
// the white flag when there is no country.
class FlagView : public QWidget {
    Q_OBJECT
public:
    static void paintFlag(QPainter& p, const QRectF& rect, const std::optional<CountryCode>& country, const QFont& font);
    explicit FlagView(std::optional<CountryCode> country = {}, QWidget* parent = nullptr);
    void setCountry(std::optional<CountryCode> country);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<CountryCode> country_;
};

// The chosen code (left to right), its flag and a chevron; rebuilt whenever the code changes.
class CountryCodeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CountryCodeButton(ProfileController* controller, QWidget* parent = nullptr);
    QString shownCode() const;
    bool showsWhiteFlag() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    ProfileController* controller_;
};

// The picker's body: the search field and the list; a tap on a row sets the code.
class CountryCodeList : public QWidget {
    Q_OBJECT
public:
    CountryCodeList(ProfileController* controller, std::function<void()> onPicked, QWidget* parent = nullptr);
    void setSearch(const QString& text);
    // The codes of the rows shown, in order.
    QStringList shownCodes() const;
    // The codes of the rows drawn as chosen.
    QStringList checkedCodes() const;

private:
    void rebuild();
    ProfileController* controller_;
    std::function<void()> onPicked_;
    QString search_;
    QVBoxLayout* rows_;
    QWidget* rowsBox_;
    QList<CountryCode> shown_;
};

QCoro::Task<> showCountryCodePicker(ProfileController* controller, const QWidget* context);

}  // namespace app
