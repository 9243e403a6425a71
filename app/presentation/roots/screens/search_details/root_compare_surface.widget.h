#pragma once
// The compare surface of the two-pane root page: over the verse region, the root's definition
// from a second source beside the one the meaning pane shows, chosen in a source menu. Online
// only sources with a text are offered (the semantic field always); offline the sources whose
// text is not on the device stay, with a notice that leads to the download manager.

#include "app/data/models/roots/root_definition.model.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace app {

class RootsController;
class StudySurfaceFrame;

// The source menu's anchor: the chosen source's name in a pill, with a chevron.
class CompareSourceMenu : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    CompareSourceMenu(QList<RootDefinitionModel> entries, std::optional<RootDefinitionModel> selected,
                      std::function<void(QString)> onChoose, QWidget* parent = nullptr);
    QString label() const { return label_; }
    // The pop-up of the sources as it would open (items carry their slug as data).
    QMenu* buildMenu();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    QList<RootDefinitionModel> entries_;
    std::optional<RootDefinitionModel> selected_;
    std::function<void(QString)> onChoose_;
    QString label_;
};

class RootCompareSurface : public QWidget {
    Q_OBJECT
public:
    enum class Body { semanticField, text, notice };
    RootCompareSurface(RootsController* controller, std::optional<QString> chosen, std::function<void(QString)> onChoose,
                       std::function<void()> onClose, std::optional<QString> shownSlug, int bottomInset,
                       QWidget* parent = nullptr);

    // The definitions that may be compared with the shown one.
    static QList<RootDefinitionModel> entries(const RootsController& controller, const std::optional<QString>& shownSlug);
    void setSources(std::optional<QString> chosen, std::optional<QString> shownSlug);
    void setBottomInset(int inset);

    Body body() const { return body_; }
    QString noticeText() const { return notice_; }
    std::optional<QString> selectedSlug() const;
    CompareSourceMenu* menu() const { return menu_; }
    QWidget* downloadButton() const { return download_; }
    QWidget* bodyView() const;
    StudySurfaceFrame* frame() const { return frame_; }

private:
    void rebuild();
    QWidget* buildBody(const QList<RootDefinitionModel>& entries, const std::optional<RootDefinitionModel>& selected);
    QWidget* noticeView(const QString& text, QWidget* button);

    RootsController* controller_;
    std::optional<QString> chosen_, shown_;
    std::function<void(QString)> onChoose_;
    StudySurfaceFrame* frame_ = nullptr;
    Body body_ = Body::notice;
    QString notice_;
    std::optional<RootDefinitionModel> selected_;
    QPointer<CompareSourceMenu> menu_;
    QPointer<QWidget> download_;
    bool queued_ = false;
};

}  // namespace app
