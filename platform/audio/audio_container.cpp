#include "platform/audio/audio_container.h"

#include <QFile>

namespace platform::audio {
namespace {

bool at(const QByteArray& head, qsizetype offset, const char* magic) {
    const QByteArray m(magic);
    return head.size() >= offset + m.size() && head.mid(offset, m.size()) == m;
}

unsigned char byte(const QByteArray& head, qsizetype i) { return static_cast<unsigned char>(head.at(i)); }

// An MPEG audio frame header (MP3, MP2) or an ADTS header (AAC): eleven set sync bits, then a
// version and layer that are not the reserved values.
bool mpegFrame(const QByteArray& head) {
    if (head.size() < 4 || byte(head, 0) != 0xFF || (byte(head, 1) & 0xE0) != 0xE0) return false;
    const int version = (byte(head, 1) >> 3) & 0x3;
    const int layer = (byte(head, 1) >> 1) & 0x3;
    if (layer == 0) return (byte(head, 1) & 0xF6) == 0xF0;  // ADTS: layer bits are 00 there
    const int bitrate = byte(head, 2) >> 4;
    const int rate = (byte(head, 2) >> 2) & 0x3;
    return version != 1 && bitrate != 0xF && rate != 0x3;
}

}  // namespace

bool looksLikeAudioContainer(const QByteArray& head) {
    if (at(head, 0, "ID3") || mpegFrame(head)) return true;
    if (at(head, 0, "OggS") || at(head, 0, "fLaC")) return true;
    if (at(head, 0, "RIFF") && at(head, 8, "WAVE")) return true;
    if (at(head, 4, "ftyp")) return true;  // MP4 / M4A
    if (at(head, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11")) return true;  // ASF / WMA
    return false;
}

bool fileLooksLikeAudio(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return looksLikeAudioContainer(file.read(kAudioSniffBytes));
}

}  // namespace platform::audio
