#pragma once
// Recognises the containers a recitation file may have by its first bytes. A playlist, an EDL
// or an HLS list saved under "001.mp3" would make the player fetch or open whatever it names,
// so only bytes that are audio are moved in or registered.

#include <QByteArray>
#include <QString>

namespace platform::audio {

inline constexpr int kAudioSniffBytes = 64;

bool looksLikeAudioContainer(const QByteArray& head);
// Reads the first bytes of a file; false when it cannot be read.
bool fileLooksLikeAudio(const QString& path);

}  // namespace platform::audio
