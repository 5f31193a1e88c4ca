// Writes a short PCM WAV tone: the sounds the default settings name are made at build time from a list of
// notes, so the program ships its own sounds and no recording is needed.
//
//   horvik_make_tone OUTPUT.wav HZ:MS [HZ:MS ...]      (0 Hz is a rest)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSampleRate = 22050;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kChannels = 1;
constexpr double kAmplitude = 0.6 * 32767.0;
// Each note fades in and out over this long, so that it starts and stops without a click.
constexpr double kFadeSeconds = 0.005;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double hertz;
    double seconds;
};

// "440:250" gives 440 Hz and 0.25 seconds. Each strtod must stop exactly where its number should
// end, first at the colon and then at the end of the text, so trailing letters or a second colon
// are refused. On false the note may be half filled.
bool ParseNote(const std::string& text, Note& note) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    note.hertz = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + colon || note.hertz < 0) return false;
    const double ms = std::strtod(text.c_str() + colon + 1, &end);
    if (*end != '\0' || ms <= 0) return false;
    note.seconds = ms / 1000.0;
    return true;
}

std::vector<std::int16_t> Render(const std::vector<Note>& notes) {
    std::vector<std::int16_t> samples;
    for (const Note& note : notes) {
        // The fraction is dropped: 250 ms is 5512.5 samples and gives 5512.
        const auto count = static_cast<std::size_t>(note.seconds * kSampleRate);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double left = static_cast<double>(count - i) / kSampleRate;
            // Each fade lasts about 110 samples, and the lower of the two ramps wins. In a note
            // under 10 ms they meet before reaching 1, so it stays quieter.
            const double envelope = std::min({1.0, t / kFadeSeconds, left / kFadeSeconds});
            const double value = note.hertz > 0 ? std::sin(2.0 * kPi * note.hertz * t) * envelope * kAmplitude : 0.0;
            samples.push_back(static_cast<std::int16_t>(std::lround(value)));
        }
    }
    return samples;
}

// WAV numbers are stored low byte first, and splitting them by hand gives that on a machine of
// either byte order. 22050 is 0x5622 and is written as 22 56.
void Put16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

void Put32(std::ofstream& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav HZ:MS [HZ:MS ...]\n", argv[0]);
        return 2;
    }
    // All notes are parsed before the output is opened, so a bad one leaves an existing file
    // untouched.
    std::vector<Note> notes;
    for (int i = 2; i < argc; ++i) {
        Note note{};
        if (!ParseNote(argv[i], note)) {
            std::fprintf(stderr, "%s: not a note HZ:MS: %s\n", argv[0], argv[i]);
            return 2;
        }
        notes.push_back(note);
    }
    const std::vector<std::int16_t> samples = Render(notes);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    const std::uint16_t blockAlign = kChannels * kBitsPerSample / 8;

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36.
    Put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, kChannels);
    Put32(out, kSampleRate);
    Put32(out, kSampleRate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, kBitsPerSample);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    // Closing writes out what is still buffered, so the check after it catches a failed open and a
    // failed write alike.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
