/*
 * Synthesises the music loop and the short effects as 16-bit mono samples, and packs samples into
 * WAV bytes. A Track is a float buffer that notes, noise and sweeps are added into at given start
 * times in seconds; an echo may then be run over the mix, and render scales the result to a chosen
 * peak and rounds it. Echo has to come after the notes it should repeat, and render comes last.
 * The random generators have fixed seeds, so a clip comes out the same on each run.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"

namespace art {

namespace {

constexpr float kTau = 6.2831853f;

// Equal temperament: twelve semitones double the frequency. 0 gives 440 Hz, 12 gives 880 and -12
// gives 220.
float noteHz(int semitonesFromA4) {
    return 440.f * std::pow(2.f, semitonesFromA4 / 12.f);
}

// Writes into a buffer; with `wrap` the buffer is a loop and sounds running off the end continue
// at its start, so the music joins seamlessly.
class Track {
  public:
    Track(size_t length, bool wrap) : buf(length, 0.f), _wrap(wrap) {}
    std::vector<float> buf;

    // A looping track folds the index back, so it needs a buffer that is not empty. A one-shot
    // track drops samples past its end, which lets a note ring longer than its clip.
    void add(size_t at, float v) {
        if (_wrap)
            buf[at % buf.size()] += v;
        else if (at < buf.size())
            buf[at] += v;
    }

    // A plucked string: a few harmonics, each dying away faster than the one below. The partials
    // run as rotating phasors with a per-sample decay factor, which is far cheaper than sin/exp.
    void pluck(double start, float hz, float dur, float vol, float bright = 1.f) {
        // The extra 0.6 seconds leave room for the release after the held part, so a pluck is
        // longer than its dur.
        size_t s0 = size_t(start * kSampleRate), n = size_t((dur + .6f) * kSampleRate);
        constexpr int kParts = 5;
        double re[kParts], im[kParts], cr[kParts], ci[kParts];
        for (int k = 0; k < kParts; ++k) {
            double w = kTau * hz * (k + 1) / kSampleRate;
            // The decay rate grows with the harmonic: at bright 1 the fundamental loses 4 nepers a
            // second and the fifth partial 14. A larger bright slows the upper partials down, a
            // smaller one dulls the note.
            double decay = std::exp(-(1.5 + (k + 1) * 2.5 / bright) / kSampleRate);
            // The phasor starts at its peak on the axis that is summed, with amplitude 1/(k+1)
            // squared. The short attack ramp hides the jump this would make at the first sample.
            re[k] = 0, im[k] = 1.0 / ((k + 1) * (k + 1));
            cr[k] = std::cos(w) * decay, ci[k] = std::sin(w) * decay;
        }
        // During the hold the level falls to about 4 percent (e to the -3.2) whatever the
        // duration. The release then multiplies in a much faster fall. The floor of 0.1 keeps a
        // very short dur from giving an extreme rate.
        double env = 1, envStep = std::exp(-3.2 / std::max(dur, .1f) / kSampleRate),
               rel = std::exp(-12.0 / kSampleRate);
        size_t attack = size_t(.004f * kSampleRate), hold = size_t(dur * kSampleRate);
        for (size_t i = 0; i < n; ++i) {
            double v = 0;
            for (int k = 0; k < kParts; ++k) {
                // The new real part waits in r because the imaginary part still needs the old one.
                double r = re[k] * cr[k] - im[k] * ci[k];
                im[k] = re[k] * ci[k] + im[k] * cr[k];
                re[k] = r;
                v += im[k];
            }
            env *= i < hold ? envStep : envStep * rel;
            double a = i < attack ? double(i) / double(attack) : 1.0;
            add(s0 + i, float(v * env * a * vol));
        }
    }
    // A soft pad: detuned sines that swell in and out over the note.
    void pad(double start, float hz, float dur, float vol) {
        size_t s0 = size_t(start * kSampleRate), n = size_t(dur * kSampleRate);
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / kSampleRate;
            // Squaring the half sine makes the pad start and end at zero with no slope, so
            // neighbouring chords cross over without a click. The second sine is 0.3 percent sharp
            // and beats slowly against the first, about 1.3 times a second at 440 Hz.
            float env = std::sin(kPi * t / dur);
            env *= env;
            float v = std::sin(kTau * hz * t) + .6f * std::sin(kTau * hz * 1.003f * t + 1.f) +
                      .25f * std::sin(kTau * hz * 2.f * t);
            add(s0 + i, v * env * vol);
        }
    }
    void bass(double start, float hz, float dur, float vol) {
        size_t s0 = size_t(start * kSampleRate), n = size_t((dur + .05f) * kSampleRate);
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / kSampleRate;
            // Ten milliseconds of rise, then a steady decay. Past dur a straight 50 ms fade brings
            // the note to zero, which is why n covers dur plus 0.05.
            float env = std::min(1.f, t / .01f) * std::exp(-t * 2.f);
            if (t > dur) env *= std::max(0.f, 1.f - (t - dur) / .05f);
            add(s0 + i, (std::sin(kTau * hz * t) + .3f * std::sin(kTau * hz * 2 * t)) * env * vol);
        }
    }
    void wood(double start, float hz, float vol) {
        size_t s0 = size_t(start * kSampleRate), n = size_t(.12f * kSampleRate);
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / kSampleRate;
            // The factor inside the sine bends the pitch down: the momentary frequency is hz times
            // (1 - 1.6t), about 19 percent lower by the end of the 0.12 seconds.
            add(s0 + i, std::sin(kTau * hz * t * (1.f - t * .8f)) * std::exp(-t * 45.f) * vol);
        }
    }
    void hat(double start, float vol, Rng& rng) {
        size_t s0 = size_t(start * kSampleRate), n = size_t(.05f * kSampleRate);
        float prev = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / kSampleRate, w = rng.range(-1, 1);
            // Taking the difference of neighbouring noise samples removes the low end and leaves a
            // bright tick. The draws come from the caller's generator, so adding or removing a hat
            // changes the noise of later ones.
            add(s0 + i, (w - prev) * std::exp(-t * 90.f) * vol);
            prev = w;
        }
    }
    // Frequency sweep with a tremolo, for whooshes and falls.
    void sweep(double start, float hz0, float hz1, float dur, float vol, float trem) {
        size_t s0 = size_t(start * kSampleRate), n = size_t(dur * kSampleRate);
        float phase = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / kSampleRate, u = t / dur;
            // The glide is even in pitch, not in hertz: halfway from 1500 to 700 it stands near
            // 1025. Both ends must be above zero.
            float hz = hz0 * std::pow(hz1 / hz0, u);
            // Phase is summed step by step because the frequency keeps changing; computing it as
            // hz times t would bend the sweep wrongly.
            phase += kTau * hz / kSampleRate;
            // The tremolo factor moves between 1 and 1 - trem, 14 times a second, under a
            // half-sine swell.
            float env = std::sin(kPi * u) * (1.f - trem * .5f * (1.f + std::sin(kTau * 14.f * t)));
            add(s0 + i, (std::sin(phase) + .3f * std::sin(2 * phase)) * env * vol);
        }
    }
    // Feedback echo; on a loop it runs round twice so the tail also wraps.
    void echo(float seconds, float feedback) {
        // The delay must not exceed the buffer on a loop, or the index below would go under zero.
        size_t d = size_t(seconds * kSampleRate), n = buf.size();
        int rounds = _wrap ? 2 : 1;
        std::vector<float> wet = buf;
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < n; ++i) {
                if (!_wrap && i < d) continue;
                // The sum starts from the dry buffer in both rounds, so the second round does not
                // double the sound. It replaces the start of the loop with echoes of the finished
                // tail left by the first round.
                wet[i] = buf[i] + feedback * wet[(i + n - d) % n];
            }
        buf = wet;
    }

    std::vector<int16_t> render(float peak) const {
        // The small floor avoids a division by zero on a silent track. Since the loudest sample is
        // scaled to peak, the volumes passed to the notes matter only relative to one another:
        // with peak 0.8 the loudest lands at 26214.
        float m = 1e-6f;
        for (float v : buf) m = std::max(m, std::fabs(v));
        float k = peak * 32767.f / m;
        std::vector<int16_t> out(buf.size());
        for (size_t i = 0; i < buf.size(); ++i) {
            float v = buf[i] * k;
            if (!_wrap) {
                // Short fades so a clip never starts or stops with a click.
                float t = float(i) / kSampleRate, left = float(buf.size() - i) / kSampleRate;
                v *= std::min({1.f, t / .002f, left / .01f});
            }
            out[i] = int16_t(std::lround(std::clamp(v, -32767.f, 32767.f)));
        }
        return out;
    }

  private:
    bool _wrap;
};

// Semitones from A4 of the pentatonic notes the melody uses: C4 D4 E4 G4 A4 C5 D5 E5 G5 A5.
constexpr int kPenta[] = {-9, -7, -5, -2, 0, 3, 5, 7, 10, 12};

std::vector<int16_t> music() {
    const float bpm = 120.f, beat = 60.f / bpm;
    const int bars = 16;
    // Sixteen bars of four half-second beats give 32 seconds, or 1411200 samples. A length that is
    // not a whole number of bars would break the rhythm at the join.
    const size_t length = size_t(bars * 4 * beat * kSampleRate);
    Track tr(length, true);
    // Chords as semitones from A4 (root first).
    const std::vector<int> C = {-9, -5, -2}, Am = {-12, -9, -5}, F = {-16, -12, -9}, G = {-14, -10, -7},
                           Em = {-17, -14, -10};
    const std::vector<int>* chords[bars] = {&C, &Am, &F,  &G,  &C, &Am, &F, &G,
                                            &F, &G,  &Em, &Am, &F, &G,  &C, &C};
    // One character is an eighth note, a quarter of a second. A digit is an index into kPenta, a
    // dash holds the note before it and a dot is a rest.
    const char* melody[bars] = {"5-7-8-7-", "9-8-7---", "9-7-5-6-", "6-----..", "5-7-8-9-", "8-9-7-5-",
                                "4-5-6-7-", "6---3-4-", "5---4-5-", "6-7-6---", "7---8-7-", "9-------",
                                "9-8-7-5-", "6-7-8-6-", "5-------", "......4-"};
    Rng rng(2024);
    for (int b = 0; b < bars; ++b) {
        double t0 = b * 4 * beat;
        const auto& ch = *chords[b];
        for (int n : ch) tr.pad(t0, noteHz(n), 4 * beat, .05f);
        tr.bass(t0, noteHz(ch[0] - 12), beat * 1.8f, .35f);
        // The second bass note stays on the root in even bars and goes up a fifth in odd ones.
        tr.bass(t0 + 2 * beat, noteHz(ch[0] - 12 + (b % 2 ? 7 : 0)), beat * 1.8f, .3f);
        for (int k = 0; k < 8; ++k) {
            // Broken chord on the off-beats, like a zither under the tune.
            if (k % 2 == 1)
                tr.pluck(t0 + k * beat * .5f, noteHz(ch[size_t(k / 2) % ch.size()] + 12), beat * .5f, .12f,
                         .6f);
            tr.hat(t0 + k * beat * .5f, k % 2 ? .05f : .03f, rng);
        }
        tr.wood(t0 + beat, 900.f, .16f);
        tr.wood(t0 + 3 * beat, 900.f, .16f);
        tr.wood(t0 + 3.5 * beat, 1200.f, .08f);
        const char* m = melody[b];
        for (int k = 0; k < 8; ++k) {
            if (m[k] < '0' || m[k] > '9') continue;
            // A note cannot be held across a bar line, because the count stops at the eighth
            // character. In "6-----.." the 6 lasts six eighths, 1.5 seconds.
            int len = 1;
            while (k + len < 8 && m[k + len] == '-') ++len;
            tr.pluck(t0 + k * beat * .5f, noteHz(kPenta[m[k] - '0']), len * beat * .5f, .4f);
        }
    }
    tr.echo(beat * .75f, .28f);
    return tr.render(.8f);
}

// Each branch is a complete clip with its own length and peak. A name that matches none falls
// through to the empty result.
std::vector<int16_t> effect(const std::string& name) {
    auto len = [](float s) { return size_t(s * kSampleRate); };
    Rng rng(7);
    if (name == "click") {
        Track tr(len(.08f), false);
        tr.sweep(0, 1500, 700, .05f, .6f, 0);
        tr.wood(0, 1800, .3f);
        return tr.render(.7f);
    }
    if (name == "openFun") {
        Track tr(len(.6f), false);
        const int notes[] = {15, 19, 22, 27};
        for (int i = 0; i < 4; ++i) tr.pluck(i * .06, noteHz(notes[i]), .25f, .5f);
        tr.sweep(0, 600, 1800, .25f, .12f, .3f);
        tr.echo(.09f, .25f);
        return tr.render(.75f);
    }
    if (name == "start") {
        Track tr(len(1.1f), false);
        const int notes[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i) tr.pluck(i * .1, noteHz(notes[i]), .3f, .5f);
        for (int n : {3, 7, 10, 15}) tr.pad(.4, noteHz(n), .6f, .15f);
        tr.wood(.4, 700, .3f);
        tr.echo(.12f, .25f);
        return tr.render(.8f);
    }
    if (name == "success") {
        Track tr(len(2.f), false);
        const int notes[] = {3, 7, 10};
        for (int i = 0; i < 3; ++i) tr.pluck(i * .12, noteHz(notes[i]), .15f, .5f);
        // These ring until 2.2 seconds, beyond the 2-second clip. The track drops the excess and
        // render fades the cut.
        for (int n : {15, 10, 7, 3}) tr.pluck(.4, noteHz(n), 1.2f, .35f);
        for (int n : {3, 7, 10}) tr.pad(.4, noteHz(n), 1.4f, .12f);
        for (int i = 0; i < 10; ++i) tr.pluck(.5 + i * .09, noteHz(kPenta[rng.irange(5, 9)] + 12), .2f, .12f);
        tr.echo(.15f, .3f);
        return tr.render(.85f);
    }
    if (name == "fail") {
        Track tr(len(1.5f), false);
        const int notes[] = {-2, -3, -4};
        for (int i = 0; i < 3; ++i)
            tr.sweep(i * .28, noteHz(notes[i]), noteHz(notes[i]) * .985f, .3f, .4f, .2f);
        // The last step goes a semitone below the three before it and sags by a further 6 percent,
        // with the bass an octave under it.
        tr.sweep(.84, noteHz(-5), noteHz(-5) * .94f, .6f, .45f, .35f);
        tr.bass(.84, noteHz(-17), .5f, .2f);
        return tr.render(.75f);
    }
    if (name == "energy") {
        Track tr(len(1.f), false);
        tr.sweep(0, 300, 1400, .6f, .35f, .5f);
        // The index climbs through the upper five notes and comes back to the first of them for
        // the sixth pluck.
        for (int i = 0; i < 6; ++i) tr.pluck(.25 + i * .07, noteHz(kPenta[5 + i % 5] + 12), .18f, .18f);
        tr.echo(.1f, .3f);
        return tr.render(.75f);
    }
    return {};
}

// Low byte first, as WAV needs on any host: 44100 is written as 44 AC in hex.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v & 255));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

const std::vector<std::string>& soundNames() {
    static const std::vector<std::string> names = {"main",    "click", "openFun", "start",
                                                   "success", "fail",  "energy"};
    return names;
}

std::vector<int16_t> synthSound(const std::string& name) {
    return name == "main" ? music() : effect(name);
}

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> out;
    uint32_t data = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36 plus the data.
    put32(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data);
    // The cast keeps the bit pattern, so -1 is stored as FF FF.
    for (int16_t s : samples) put16(out, uint16_t(s));
    return out;
}

}  // namespace art
