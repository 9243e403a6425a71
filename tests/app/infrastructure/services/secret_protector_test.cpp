/*
 * Seals short secrets with an AES-GCM protector and checks that they open again only under the
 * same key. Each protector takes ownership of a key store: MemoryKeyStore lets a test read the
 * saved key, count loads or refuse a save, while KeyFileStore writes to a temporary directory so
 * that permissions and persistence can be checked on disk. The key comes into being with the first
 * sealing, so no test has to create one beforehand.
 */
#include "app/infrastructure/security/secret_protector.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace app;

namespace {

// Keeps the key in memory; counts how often it was asked.
class MemoryKeyStore final : public SecretKeyStore {
public:
    std::optional<QByteArray> key;
    bool refuse = false;
    int loads = 0;
    std::optional<QByteArray> loadKey() override { ++loads; return key; }
    // A refused save leaves key as it was, so a later loadKey still returns the earlier content.
    bool saveKey(const QByteArray& k) override {
        if (refuse) return false;
        key = k;
        return true;
    }
    QString describe() const override { return "memory"; }
};

}  // namespace

TEST(SecretProtectorTest, RoundTripsAndNeverShowsThePlainText) {
    auto store = std::make_unique<MemoryKeyStore>();
    // The store moves into the protector on the next line; this pointer is good for as long as the
    // protector lives.
    auto* keys = store.get();
    AesGcmSecretProtector protector(std::move(store));
    const QString token = QString::fromUtf8("eyJhbGciOi.secret-token-مفتاح");
    auto sealed = protector.protect(token);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(SecretProtector::isProtectedForm(*sealed));
    EXPECT_FALSE(sealed->contains("secret-token"));
    EXPECT_NE(*sealed, *protector.protect(token)) << "every sealing takes a fresh nonce";
    EXPECT_EQ(protector.unprotect(*sealed), token);
    ASSERT_TRUE(keys->key);
    // The store began empty, so these 32 bytes, the size of an AES-256 key, were saved by the
    // first protect.
    EXPECT_EQ(keys->key->size(), 32);
    EXPECT_EQ(keys->loads, 1) << "the key is loaded once";

    // The same key in another process opens it; another key does not.
    auto again = std::make_unique<MemoryKeyStore>();
    again->key = keys->key;
    EXPECT_EQ(AesGcmSecretProtector(std::move(again)).unprotect(*sealed), token);
    // A fresh store holds no key, so this protector cannot have the one that sealed the text and
    // must answer with nothing rather than garbage.
    EXPECT_FALSE(AesGcmSecretProtector(std::make_unique<MemoryKeyStore>()).unprotect(*sealed));
}

TEST(SecretProtectorTest, RefusesTamperedPlainAndBrokenForms) {
    AesGcmSecretProtector protector(std::make_unique<MemoryKeyStore>());
    const QString sealed = *protector.protect("token");
    // Skips the five characters of "enc1:", leaving the base64 body.
    QByteArray raw = QByteArray::fromBase64(sealed.mid(5).toLatin1());
    // One flipped bit keeps the length and the base64 well formed, so the form still looks right
    // and has to be refused by authentication.
    raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x01);
    const QString tampered = "enc1:" + QString::fromLatin1(raw.toBase64());
    // After the flipped bit come a text without the prefix, an empty body, invalid base64, and ten
    // decoded bytes, fewer than a usual 16-byte GCM tag.
    for (const QString& bad : {tampered, QString("token"), QString("enc1:"), QString("enc1:!!notbase64"),
                               QString("enc1:") + QString::fromLatin1(QByteArray(10, 'a').toBase64())})
        EXPECT_FALSE(protector.unprotect(bad)) << bad.toStdString();
}

TEST(SecretProtectorTest, WithoutAPlaceForTheKeyNothingIsProtected) {
    auto store = std::make_unique<MemoryKeyStore>();
    // A text sealed under a key that could not be saved would be unreadable after a restart, so
    // protect has to fail.
    store->refuse = true;
    AesGcmSecretProtector protector(std::move(store));
    EXPECT_FALSE(protector.protect("token"));
}

TEST(SecretProtectorTest, KeyFileIsTheUsersAloneAndSurvivesARestart) {
    QTemporaryDir dir;
    // The "nested" directory does not exist yet; the store has to create it before it can write
    // the key.
    const QString path = dir.filePath("nested/session.key");
    QString sealed;
    {
        // The inner scope destroys this protector, so the reopened one can get the key only from
        // the file.
        AesGcmSecretProtector protector(std::make_unique<KeyFileStore>(path));
        sealed = *protector.protect("refresh");
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    AesGcmSecretProtector reopened(std::make_unique<KeyFileStore>(path));
    EXPECT_EQ(reopened.unprotect(sealed), QString("refresh"));

    // Loose permissions are tightened on load.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_TRUE(KeyFileStore(path).loadKey());
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A whole key is never overwritten.
    EXPECT_FALSE(KeyFileStore(path).saveKey(QByteArray(32, 'x')));
}
