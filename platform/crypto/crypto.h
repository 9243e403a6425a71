#pragma once
// The few cryptographic primitives the app uses (OpenSSL, in a module loaded on first use: a
// start reads no protected value before its first frame).

#include <QByteArray>

#include <optional>

namespace platform::crypto {

// n bytes from the system's strong random source; nothing when it does not answer.
std::optional<QByteArray> randomBytes(int n);

// AES-256-GCM over plain with the additional data aad: the cipher text followed by its 16-byte
// tag; nothing on any failure (a key that is not 32 bytes included).
std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad,
                                     const QByteArray& plain);
// The plain bytes of a cipher text and its 16-byte tag (a shorter tag is refused); nothing for a
// wrong key, tampered bytes or any other failure.
std::optional<QByteArray> aesGcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad,
                                     const QByteArray& cipher, const QByteArray& tag);

}  // namespace platform::crypto
