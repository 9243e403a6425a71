// A wrapped label answers every height a plain wrapped label would, at every width, also after
// its text, font or margins change between two questions at the same width.
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/wrapped_label.widget.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using app::WrappedLabel;

namespace {

// Long enough to break into many lines, so that the height depends on the width.
const QString kLong = QString(QStringLiteral("كلمة عربية طويلة ")).repeated(24);

void expectSameHeights(const WrappedLabel& label, const QLabel& plain) {
    // 200 comes twice in a row, and 80 and 200 come back after other widths, so a remembered
    // height is tried both at once and later. The next round asks the same widths again, when
    // answers from before the change would be stale.
    for (int w : {80, 200, 200, 333, 80, 640, 200})
        EXPECT_EQ(label.heightForWidth(w), plain.heightForWidth(w)) << "width " << w;
}

}  // namespace

TEST(WrappedLabelTest, AnswersAsAPlainWrappedLabelThroughChanges) {
    WrappedLabel label;
    QLabel plain;
    plain.setWordWrap(true);
    EXPECT_TRUE(label.wordWrap());
    const auto both = [&](const auto& change) {
        // The change goes through QLabel, whose setters are not virtual, so the label has to
        // notice it without replacing those setters.
        change(static_cast<QLabel&>(label));
        change(plain);
        expectSameHeights(label, plain);
    };
    both([](QLabel& l) { l.setText(kLong); });
    EXPECT_EQ(label.hasHeightForWidth(), plain.hasHeightForWidth());
    both([](QLabel& l) { l.setText(kLong + kLong); });
    both([](QLabel& l) {
        QFont f = l.font();
        f.setPixelSize(22);
        l.setFont(f);
    });
    both([](QLabel& l) { l.setContentsMargins(10, 0, 30, 0); });
    both([](QLabel& l) { l.setMargin(6); });
    both([](QLabel& l) { l.setIndent(12); });
    both([](QLabel& l) { l.setText(QStringLiteral("قصير")); });
}

TEST(WrappedLabelTest, TextLabelsThatWrapAreWrappedLabels) {
    std::unique_ptr<QLabel> wrapped(app::textLabel(kLong, app::TextStyle{}, app::TextTone::onSurface));
    std::unique_ptr<QLabel> single(app::textLabel(kLong, app::TextStyle{}, app::TextTone::onSurface, {}, false));
    // Word wrap alone would also hold for a plain QLabel that wraps; the cast is what pins the
    // type. The last argument, false, asks for a single line and so for no WrappedLabel.
    EXPECT_NE(qobject_cast<WrappedLabel*>(wrapped.get()), nullptr);
    EXPECT_TRUE(wrapped->wordWrap());
    EXPECT_EQ(wrapped->text(), kLong);
    EXPECT_EQ(qobject_cast<WrappedLabel*>(single.get()), nullptr);
    EXPECT_FALSE(single->wordWrap());
}
