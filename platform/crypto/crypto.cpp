/*
 * Forwards random and AES-GCM calls to functions looked up by name in a separately loaded module.
 * The public functions share one pattern: find the entry point on the first call, keep the pointer
 * in a static, and turn a missing function or a false result into nullopt.
 */
#include "platform/crypto/crypto.h"

#include "platform/modules/lazy_module.h"

namespace platform::crypto {

namespace {

using RandomFn = bool (*)(int, QByteArray*);
using SealFn = bool (*)(const QByteArray&, const QByteArray&, const QByteArray&, const QByteArray&, QByteArray*);
using OpenFn = bool (*)(const QByteArray&, const QByteArray&, const QByteArray&, const QByteArray&, const QByteArray&,
                        QByteArray*);

template <typename Fn>
Fn cryptoFunction(const char* name) {
    // The cast checks nothing: RandomFn, SealFn and OpenFn must match the module's exported
    // signatures exactly, or the call is undefined behaviour.
    return reinterpret_cast<Fn>(moduleFunction(QStringLiteral("tavrel_crypto"), name));
}

}  // namespace

std::optional<QByteArray> randomBytes(int n) {
    static const auto random = cryptoFunction<RandomFn>("tavrel_crypto_random_bytes");
    QByteArray out;
    // A negative count stops here, before the module would size a buffer with it.
    if (n < 0 || !random || !random(n, &out)) return std::nullopt;
    return out;
}

std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad,
                                     const QByteArray& plain) {
    static const auto seal = cryptoFunction<SealFn>("tavrel_crypto_aes_gcm_seal");
    QByteArray out;
    if (!seal || !seal(key, nonce, aad, plain, &out)) return std::nullopt;
    return out;
}

std::optional<QByteArray> aesGcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad,
                                     const QByteArray& cipher, const QByteArray& tag) {
    static const auto open = cryptoFunction<OpenFn>("tavrel_crypto_aes_gcm_open");
    QByteArray out;
    if (!open || !open(key, nonce, aad, cipher, tag, &out)) return std::nullopt;
    return out;
}

}  // namespace platform::crypto
