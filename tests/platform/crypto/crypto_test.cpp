/*
 * Checks the length and variety of random bytes, and that AES-GCM opens a sealed value only when
 * key, nonce, extra data, ciphertext and tag all match. Bad input gives a result that tests false,
 * not an exception.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <QString>

using namespace platform::crypto;

namespace {

const QByteArray kKey(32, 'k');
const QByteArray kNonce(12, 'n');
const QByteArray kAad("tavrel-test");

}  // namespace

TEST(CryptoTest, RandomBytesHaveTheAskedLengthAndDiffer) {
    const auto a = randomBytes(32), b = randomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32);
    EXPECT_NE(*a, *b);
    // Zero is a valid length with an empty result, while a negative length gives no result.
    EXPECT_EQ(randomBytes(0), QByteArray());
    EXPECT_FALSE(randomBytes(-1));
}

TEST(CryptoTest, ASealedValueOpensOnlyWithItsKeyNonceAndData) {
    const QByteArray plain = QStringLiteral("رمز الجلسة").toUtf8();
    const auto sealed = aesGcmSeal(kKey, kNonce, kAad, plain);
    ASSERT_TRUE(sealed);
    // The sealed value is the ciphertext, as long as the plain text, followed by a 16-byte tag.
    ASSERT_EQ(sealed->size(), plain.size() + 16);
    const QByteArray cipher = sealed->left(plain.size()), tag = sealed->right(16);
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(aesGcmOpen(kKey, kNonce, kAad, cipher, tag), plain);
    QByteArray flipped = cipher;
    // A single flipped bit must be enough for the tag to fail.
    flipped[0] = char(flipped[0] ^ 1);
    const struct {
        const char* what;
        QByteArray key, nonce, aad, cipher, tag;
    } refused[] = {
        {"another key", QByteArray(32, 'x'), kNonce, kAad, cipher, tag},
        {"another nonce", kKey, QByteArray(12, 'x'), kAad, cipher, tag},
        {"other data", kKey, kNonce, QByteArray("other"), cipher, tag},
        {"a changed byte", kKey, kNonce, kAad, flipped, tag},
        {"a cut tag", kKey, kNonce, kAad, cipher, tag.left(8)},
        {"a short key", QByteArray(16, 'k'), kNonce, kAad, cipher, tag},
    };
    for (const auto& r : refused) EXPECT_FALSE(aesGcmOpen(r.key, r.nonce, r.aad, r.cipher, r.tag)) << r.what;
    // Sealing checks the key length too: 31 bytes is one short.
    EXPECT_FALSE(aesGcmSeal(QByteArray(31, 'k'), kNonce, kAad, plain));
}
