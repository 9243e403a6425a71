#pragma once
// The theme editor: a working copy of one custom page theme (its name, ten slot colours and
// surah header style) with a live page preview. Nothing is stored until "حفظ": a new theme is
// created (and, of the appearance in force, applied), a stored one updated; either way the
// user's page overrides are cleared so that the theme is seen as designed. A stored theme can
// also be deleted from here, after a confirmation; only the editor's own route then closes.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"

#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QLineEdit;

namespace app {

class MushafColorConfigService;
class MushafColorSlotRow;
class MushafChoicePill;
class MushafSheetAction;
class MushafSheetShell;
class MushafThemePreviewPage;

class MushafThemeEditorSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr MushafPlayerSheetHeight kHeight{0.88, 0.5, 0.95};
    static constexpr const char* kRouteName = "/mushaf-theme-editor";

    MushafThemeEditorSheet(MushafCustomTheme theme, bool isNew, QWidget* parent = nullptr);
    ~MushafThemeEditorSheet() override;

    // A working copy of the preset (named nameAr, else after the preset with " (نسخة)"), under a
    // name no custom theme has yet; completes when the editor closes.
    static QCoro::Task<> showForNew(MushafThemePreset preset, std::optional<QString> nameAr = std::nullopt);
    static QCoro::Task<QVariant> showForExisting(MushafCustomTheme theme);
    // The name itself when no stored custom theme (of either brightness) has it, else the name
    // with " 2", " 3", ... the first that is free. Built-in names do not count.
    static QString freeName(const MushafColorConfigService& colors, const QString& name);

    // "حفظ": one at a time; a blank name is refused; a failure keeps the sheet and passes on.
    QCoro::Task<> save();
    void setHeaderStyle(MushafSurahHeaderStyle style);
    void setColor(MushafThemeColorSlot slot, const QColor& color);
    // Opens the colour picker on the slot's colour; a dismissed picker changes nothing.
    QCoro::Task<> pickColor(MushafThemeColorSlot slot);
    // "حذف السمة": asks, deletes, then removes exactly the editor's route.
    QCoro::Task<> deleteTheme();

    const MushafCustomTheme& draft() const { return draft_; }
    bool isNew() const { return isNew_; }
    bool busy() const { return busy_; }
    QLineEdit* nameField() const;
    MushafSheetAction* saveAction() const { return save_; }
    MushafSheetAction* cancelAction() const { return cancel_; }
    QAbstractButton* deleteRow() const { return delete_; }
    MushafColorSlotRow* slotRow(MushafThemeColorSlot slot) const { return rows_.value(int(slot)); }
    MushafChoicePill* headerPill(MushafSurahHeaderStyle style) const { return pills_.value(int(style)); }
    MushafThemePreviewPage* preview() const { return preview_; }
    QWidget* scrollBody() const { return inner_; }

    QSize sizeHint() const override;

private:
    void syncDraft();

    MushafColorConfigService* colors_;
    MushafCustomTheme draft_;
    bool isNew_;
    bool busy_ = false;
    MushafSheetShell* shell_ = nullptr;
    QWidget* inner_ = nullptr;
    MushafThemePreviewPage* preview_ = nullptr;
    class MushafGlassTextField* name_ = nullptr;
    MushafSheetAction* save_ = nullptr;
    MushafSheetAction* cancel_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    QMap<int, MushafColorSlotRow*> rows_;
    QMap<int, MushafChoicePill*> pills_;
};

}  // namespace app
