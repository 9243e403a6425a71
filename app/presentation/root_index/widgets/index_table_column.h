#pragma once
// The table of the open group: its breadcrumb with the pager and the learn pill, a header of
// sortable columns, and one painted row per root (root, form, count, level) walked by the
// keyboard cursor; a row opens the root, or reads it into the desk beside the table. While a
// type is chosen but no group is open, the placeholder invites the user to open one.

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/presentation/root_index/models/root_index_models.h"
#include "platform/views/ticker.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace app {

class RootIndexController;
class IndexRows;

// The row's form as shown: U+06E2 removed, U+06E6 read as U+064A.
QString cleanIndexForm(const std::optional<QString>& form);
// The type's name trimmed, or none when empty.
std::optional<QString> drillTypeName(const DrillType& type);

class IndexTableColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 45;
    IndexTableColumn(std::shared_ptr<RootIndexController> controller, DrillGroup group, QList<DrillGroup> siblings,
                     bool searching, bool standalone, IndexLayout layout, bool hostedByDrill, QWidget* parent = nullptr);
    ~IndexTableColumn() override;

    IndexRows* rows() const { return rows_; }
    // The floating glass pager of the single arrangement, or none.
    QWidget* siblingPager() const { return pager_; }
    // How far the floating pager is slid down (0 shown, 1 hidden with the shell's bar).
    double pagerSlide() const { return slide_; }
    // The share (0..1) of the read-in-the-desk background a row of this root shows now.
    double readShare(const QString& root) const;
    const QList<RootModel>& sortedRows() const { return sorted_; }
    QString analyticsLayout() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildBreadcrumb();
    QWidget* buildSiblingPager(int at);
    void placePager();
    void followDesk();
    void goToSibling(const QString& key);
    QWidget* buildHeader();
    void resort();
    void paintRow(QPainter& p, const QRectF& rect, int i, bool cursor);
    void openRoot(int i);
    void readRoot(int i);
    void openLearning();
    QString analyticsIndexType() const;

    std::shared_ptr<RootIndexController> controller_;
    DrillGroup group_;
    QList<DrillGroup> siblings_;
    bool searching_, standalone_;
    IndexLayout layout_;
    bool hostedByDrill_;
    QList<RootModel> sorted_;
    IndexRows* rows_ = nullptr;
    IndexCursorIdle idle_;
    QPointer<IndexCursorColumns> columns_;
    QWidget* pager_ = nullptr;
    double slide_ = 0;
    platform::TweenRunner slideRunner_{this};
    std::optional<QString> readWas_, readNow_;
    double readT_ = 1;
    platform::TweenRunner readRunner_{this};
};

class IndexTablePlaceholder : public QWidget {
    Q_OBJECT
public:
    IndexTablePlaceholder(std::shared_ptr<RootIndexController> controller, const DrillType& type, QColor lensColor,
                          QWidget* parent = nullptr);
};

}  // namespace app
