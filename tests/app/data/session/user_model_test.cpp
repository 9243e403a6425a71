/*
 * These tests cover how a user is read from JSON and written back, and the two values derived on
 * the way: the beta flag and the display name. Reading is strict about types except for the beta
 * flag, which simply stays false.
 */
#include "app/data/models/user.model.h"
#include "app/infrastructure/errors/exceptions.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonArray>

using app::User;

// The null last name is still written, which is why seven keys come back.
TEST(UserModelTest, ReadsEveryMemberAndWritesThemBack) {
    const QJsonObject json{{"id", 12.0}, {"first_name", "Sara"}, {"last_name", QJsonValue::Null}, {"email", "s@example.org"},
                           {"mobile", "+962790000000"}, {"role", "USER"}, {"beta_user", true}};
    const User user = User::fromJson(json);
    EXPECT_EQ(user.id, 12);
    EXPECT_EQ(user.firstName, "Sara");
    EXPECT_FALSE(user.lastName);
    EXPECT_TRUE(user.isBetaUser);
    EXPECT_EQ(user.name(), "Sara");
    EXPECT_EQ(user.toJson().keys().size(), 7);
    EXPECT_EQ(User::fromJson(user.toJson()), user);
}

// Either the boolean true or the exact role "ADMIN" is enough. The text "true", the number 1 and a
// lower-case "admin" are not.
TEST(UserModelTest, TheBetaRule) {
    struct Case { QJsonValue beta; QJsonValue role; bool expected; };
    const Case cases[] = {
        {true, "USER", true}, {false, "ADMIN", true}, {false, "admin", false}, {"true", "USER", false},
        {QJsonValue::Null, QJsonValue::Null, false}, {1, "USER", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(User::fromJson(QJsonObject{{"beta_user", c.beta}, {"role", c.role}}).isBetaUser, c.expected);
}

// An id of 1.5 is refused, not truncated.
TEST(UserModelTest, AMemberOfTheWrongTypeIsATypeError) {
    const QJsonObject bad[] = {
        {{"id", "12"}}, {{"id", 1.5}}, {{"first_name", 3}}, {{"email", QJsonArray{}}}, {{"role", true}}, {{"mobile", QJsonObject{}}},
    };
    for (const QJsonObject& json : bad)
        EXPECT_THROW(User::fromJson(json), app::TypeError) << QJsonDocument(json).toJson().toStdString();
}

// An absent part leaves no stray space.
TEST(UserModelTest, NameJoinsAndTrims) {
    User u;
    EXPECT_EQ(u.name(), "");
    u.lastName = "Ali";
    EXPECT_EQ(u.name(), "Ali");
    u.firstName = " Huda";
    EXPECT_EQ(u.name(), "Huda Ali");
}
