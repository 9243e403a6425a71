// adhan_calls: makes the app's own short adhan preview sounds (assets/adhans/adhan_<id>.mp3), three
// calm synthesized calls of a few seconds each: a voice-like tone (a fundamental with soft
// harmonics and a slow vibrato) gliding through a short phrase, with fades at both ends. They are
// our own sounds, not recordings of anyone. MP3 through the LAME library of Debian (libmp3lame0),
// loaded at run time so that nothing else of the build needs it.
//   adhan_calls <output folder>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Note {
    double semitones;  // from the call's base pitch
    double seconds;
};

struct Call {
    const char* id;
    double basePitch;  // Hz
    std::vector<Note> phrase;
};

std::vector<short> synthesize(const Call& call) {
    std::vector<short> samples;
    double phase = 0;
    double pitch = call.basePitch * std::pow(2.0, call.phrase.front().semitones / 12.0);
    double total = 0;
    for (const Note& n : call.phrase) total += n.seconds;
    const size_t count = size_t(total * kRate);
    samples.reserve(count);
    size_t at = 0;
    for (const Note& n : call.phrase) {
        const double target = call.basePitch * std::pow(2.0, n.semitones / 12.0);
        const size_t len = size_t(n.seconds * kRate);
        for (size_t i = 0; i < len; ++i, ++at) {
            // Glide to the note, then hold it with a slow vibrato.
            pitch += (target - pitch) * 0.0025;
            const double t = double(at) / kRate;
            const double vibrato = 1.0 + 0.006 * std::sin(2 * std::numbers::pi * 5.2 * t) * std::min(1.0, double(i) / (0.3 * kRate));
            phase += 2 * std::numbers::pi * pitch * vibrato / kRate;
            double v = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.18 * std::sin(3 * phase) + 0.07 * std::sin(4 * phase);
            // Each note swells and eases, and the whole call fades in and out.
            const double swell = std::sin(std::numbers::pi * std::min(1.0, double(i) / len)) * 0.35 + 0.65;
            const double fade = std::max(0.0, std::min({1.0, t / 0.25, (total - t) / 0.6}));
            samples.push_back(short(std::clamp(v * swell * fade * 0.42, -1.0, 1.0) * 32767));
        }
    }
    return samples;
}

// The few LAME entry points used, looked up by name.
struct Lame {
    void* lib = nullptr;
    void* (*init)() = nullptr;
    int (*setChannels)(void*, int) = nullptr;
    int (*setInRate)(void*, int) = nullptr;
    int (*setBitrate)(void*, int) = nullptr;
    int (*setMode)(void*, int) = nullptr;
    int (*setQuality)(void*, int) = nullptr;
    int (*initParams)(void*) = nullptr;
    int (*encode)(void*, const short*, const short*, int, unsigned char*, int) = nullptr;
    int (*flush)(void*, unsigned char*, int) = nullptr;
    int (*close)(void*) = nullptr;

    bool load() {
        lib = dlopen("libmp3lame.so.0", RTLD_NOW);
        if (!lib) return false;
        auto get = [this](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        return get(init, "lame_init") && get(setChannels, "lame_set_num_channels") && get(setInRate, "lame_set_in_samplerate") &&
               get(setBitrate, "lame_set_brate") && get(setMode, "lame_set_mode") && get(setQuality, "lame_set_quality") &&
               get(initParams, "lame_init_params") && get(encode, "lame_encode_buffer") && get(flush, "lame_encode_flush") &&
               get(close, "lame_close");
    }
};

bool writeMp3(Lame& lame, const std::vector<short>& pcm, const std::string& path) {
    void* gf = lame.init();
    if (!gf) return false;
    lame.setChannels(gf, 1);
    lame.setInRate(gf, kRate);
    lame.setBitrate(gf, 48);
    lame.setMode(gf, 3);  // mono
    lame.setQuality(gf, 2);
    if (lame.initParams(gf) < 0) return false;
    std::vector<unsigned char> out(size_t(1.25 * pcm.size() + 7200));
    int n = lame.encode(gf, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    if (n < 0) return false;
    int m = lame.flush(gf, out.data() + n, int(out.size()) - n);
    lame.close(gf);
    if (m < 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, size_t(n + m), f) == size_t(n + m);
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: adhan_calls <output folder>\n");
        return 2;
    }
    Lame lame;
    if (!lame.load()) {
        std::fprintf(stderr, "libmp3lame.so.0 is missing (Debian package libmp3lame0)\n");
        return 1;
    }
    // The ids match kAdhans in app/data/models/prayer.model.h.
    const std::vector<Call> calls = {
        {"nour", 220.0, {{0, 1.1}, {3, 0.8}, {5, 1.2}, {3, 0.7}, {0, 1.6}}},
        {"huda", 196.0, {{0, 0.9}, {2, 0.6}, {4, 0.9}, {7, 1.3}, {4, 0.7}, {2, 1.5}}},
        {"salam", 246.9, {{0, 1.4}, {-2, 0.8}, {0, 0.8}, {3, 1.2}, {0, 1.8}}},
    };
    for (const Call& call : calls) {
        const std::string path = std::string(argv[1]) + "/adhan_" + call.id + ".mp3";
        if (!writeMp3(lame, synthesize(call), path)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
