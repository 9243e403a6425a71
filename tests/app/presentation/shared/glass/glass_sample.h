#pragma once
// A sample reader sheet's column for the glass tests' pictures: grabber, title with a close
// button, section title, search field, a card of rows with hairlines, the segmented control,
// pills, a badge, a mini label and an open section card.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace glass_testing {

inline QWidget* sampleColumn(const app::GlassPalette& s) {
    using namespace app;
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(16, 10, 16, 16);
    l->setSpacing(10);
    l->addWidget(new MushafGrabber(s));
    l->addWidget(new MushafSheetTitle(s, "خيارات الاستماع", nullptr, new GlassIconButton(s, "x", {}, "إغلاق", 15)));
    l->addWidget(new MushafSectionTitle(s, "search", "انتقال سريع"));
    l->addWidget(new MushafSearchField(s, "رقم الصفحة أو اسم السورة", {}, {}, true));
    auto* rows = new QWidget;
    auto* rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new MushafNavRow(s, "القارئ", "مشاري العفاسي", "settings", std::nullopt, true, {}));
    rl->addWidget(mushafHairline());
    rl->addWidget(new MushafSwitchRow(s, "تكرار الآية", "يعيد الآية بعد انتهائها", true, {}));
    rl->addWidget(new MushafNavRow(s, "إعادة الضبط", {}, "refresh-cw", ColorScheme::light().error, false, {}));
    l->addWidget(new MushafGlassCard(s, rows, QMargins(12, 4, 12, 4)));
    l->addWidget(new MushafSegmented(s, {{0, "مطابقة"}, {1, "تحتوي على"}, {2, "تبدأ بـ"}}, 1, {}));
    auto* pills = new QHBoxLayout;
    pills->addWidget(new MushafChoicePill(s, "متتالية", true, {}));
    pills->addWidget(new MushafChoicePill(s, "كل الكلمات", false, {}));
    pills->addWidget(new MushafValueBadge(s, "12"));
    pills->addWidget(new MushafMiniLabel(s, "صفحة", "book"));
    pills->addStretch();
    l->addLayout(pills);
    auto* section = new TypeSectionCard(s, "الأسماء", 3, {new MushafNavRow(s, "اسم", {}, {}, std::nullopt, true, {})});
    section->setOpen(true);
    l->addWidget(section);
    l->addStretch();
    return column;
}

}  // namespace glass_testing
