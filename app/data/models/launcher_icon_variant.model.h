#pragma once
// The app icon the user picked. On this platform the choice is only remembered: the icon that
// the operating system shows does not change.

#include <QList>
#include <QString>

#include <optional>

namespace app {

class LauncherIconVariant {
public:
    enum Value { defaultIcon, shamsa, bawaba, crystal, tile, classic, tavrelMark };

    constexpr LauncherIconVariant() = default;
    constexpr LauncherIconVariant(Value v) : value_(v) {}  // NOLINT

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }  // NOLINT

    // The text stored under "launcher_icon_variant"; distinct and stable.
    QString storageId() const;
    // bawaba is never offered and counts as the default icon wherever the picker compares.
    LauncherIconVariant asOffered() const { return value_ == bawaba ? LauncherIconVariant(defaultIcon) : *this; }

    // All seven, in the picker's and the lookup's order.
    static const QList<LauncherIconVariant>& values();

private:
    Value value_ = defaultIcon;
};

// The first variant whose storage id equals the text; defaultIcon for anything else.
LauncherIconVariant launcherIconVariantFromStorage(const std::optional<QString>& stored);

}  // namespace app
