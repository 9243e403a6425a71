// The crypto module: OpenSSL behind plain entry points (see platform/crypto/crypto.h).
#include <QByteArray>
#include <QtGlobal>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kTagSize = 16;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
// data() detaches a shared array, so writing through this pointer cannot change another copy.
unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

extern "C" Q_DECL_EXPORT bool tavrel_crypto_random_bytes(int n, QByteArray* out) {
    QByteArray buffer(n, Qt::Uninitialized);
    // RAND_bytes reports success only with 1; on failure out is left untouched and the
    // uninitialised buffer is dropped.
    if (RAND_bytes(bytes(buffer), n) != 1) return false;
    *out = buffer;
    return true;
}

extern "C" Q_DECL_EXPORT bool tavrel_crypto_aes_gcm_seal(const QByteArray& key, const QByteArray& nonce,
                                                         const QByteArray& aad, const QByteArray& plain, QByteArray* out) {
    // A nonce must not repeat under the same key, or GCM loses its protection. The caller chooses
    // it; only its presence is checked here.
    if (key.size() != 32 || nonce.isEmpty()) return false;
    Context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return false;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
    // The nonce length has to be set after the cipher is chosen and before the nonce is given,
    // hence the two init calls.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1) return false;
    if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1) return false;
    int len = 0;
    // A null output pointer marks the input as additional data, which must go in before the text.
    if (!aad.isEmpty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1) return false;
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    if (EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(plain), int(plain.size())) != 1) return false;
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + total, &len) != 1) return false;
    total += len;
    cipher.resize(total);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    // The tag can be fetched only after the final call. 100 plain bytes give 100 bytes of cipher
    // text and 116 bytes in out.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1) return false;
    *out = cipher + tag;
    return true;
}

extern "C" Q_DECL_EXPORT bool tavrel_crypto_aes_gcm_open(const QByteArray& key, const QByteArray& nonce,
                                                         const QByteArray& aad, const QByteArray& cipher,
                                                         const QByteArray& tag, QByteArray* out) {
    // The tag comes apart from the cipher text, so a caller holding the sealed form splits off its
    // last 16 bytes first.
    if (key.size() != 32 || nonce.isEmpty() || tag.size() != kTagSize) return false;
    Context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return false;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1) return false;
    if (EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1) return false;
    int len = 0;
    if (!aad.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1) return false;
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    if (EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(cipher), int(cipher.size())) != 1) return false;
    int total = len;
    // The control call takes a non-const pointer, so it gets a copy of the caller's tag.
    QByteArray tagCopy = tag;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tagCopy.data()) != 1) return false;
    // The tag is compared here, after the bytes were already decrypted into plain. out is filled
    // only past this check, so unverified bytes do not reach the caller.
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &len) != 1) return false;  // wrong key or tampered
    total += len;
    plain.resize(total);
    *out = plain;
    return true;
}
