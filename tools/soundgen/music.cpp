// The music loops. Each loop is a chord progression with a few parts (pad, keys, arpeggio, bass,
// melody, light percussion) written into a buffer exactly one loop long: a note that rings past
// the end wraps to the start, and the room and echo run over the loop until they settle, so
// the last sample leads into the first like any other pair.
#include <map>
#include <stdexcept>

#include "soundgen.hpp"

namespace soundgen {

namespace {

// Loop::finish scales every loop so that its louder channel peaks at this level.
constexpr double kMusicPeakDb = -6.0;

double t_of(std::size_t i) { return static_cast<double>(i) / kRate; }

struct Chord {
    int bass;                // MIDI note of the bass
    int root;                // pitch class of the chord root
    std::vector<int> steps;  // intervals above the root
};

// Steps past the octave fold back into it: a ninth (14) above root 0 becomes pitch class 2. The
// result keeps the order of steps, so voice() sorts its own copy.
std::vector<int> pitch_classes(const Chord& c) {
    std::vector<int> pcs;
    for (int s : c.steps) pcs.push_back((c.root + s) % 12);
    return pcs;
}

// Chord tones between lo and hi, moving as little as possible from the previous voicing.
std::vector<int> voice(const Chord& c, const std::vector<int>& prev, int lo, int hi) {
    auto pcs = pitch_classes(c);
    std::sort(pcs.begin(), pcs.end());  // close position: each inversion stacks within an octave
    std::vector<int> best;
    double best_cost = 1e9;
    // Each inversion puts a different chord tone at the bottom. The twelve bases from lo hold
    // every pitch class exactly once, so an inversion yields one candidate, or none if its top
    // note passes hi.
    for (std::size_t inv = 0; inv < pcs.size(); ++inv) {
        for (int base = lo; base < lo + 12; ++base) {
            if ((base % 12) != pcs[inv]) continue;
            std::vector<int> v{base};
            for (std::size_t k = 1; k < pcs.size(); ++k) {
                int pc = pcs[(inv + k) % pcs.size()];
                // Searching upwards from the note above the last one keeps the voicing strictly
                // rising.
                int n = v.back() + 1;
                while (n % 12 != pc) ++n;
                v.push_back(n);
            }
            if (v.back() > hi) continue;
            double cost = 0;
            // With no previous chord, the voicing whose mean lies closest to the middle of the
            // range wins. For C maj7 in 50..70 the middle is 60, and 55 59 60 64 (mean 59.5) beats
            // 52 55 59 60 and 59 60 64 67; the one starting on 60 tops out at 71 and is dropped.
            if (prev.empty()) {
                double mean = 0;
                for (int n : v) mean += n;
                cost = std::abs(mean / v.size() - (lo + hi) / 2.0);
            } else {
                // Each new note costs its distance to the nearest previous note. After 55 59 60
                // 64, an A min7 voiced 55 57 60 64 costs only 2, because just one voice moves.
                for (int n : v) {
                    int d = 99;
                    for (int p : prev) d = std::min(d, std::abs(n - p));
                    cost += d;
                }
            }
            // The strict comparison lets the earlier inversion win a tie, so the choice is
            // repeatable.
            if (cost < best_cost) {
                best_cost = cost;
                best = v;
            }
        }
    }
    if (best.empty()) throw std::logic_error("chord does not fit its range");
    return best;
}

// --- instruments (mono notes; seconds is the whole sound, hold the time the key is down) ----

Mono e_piano(double hz, double hold, float vel) {
    // The 1.2 s after the key goes up let the 0.18 s release fall to about a thousandth before the
    // buffer ends.
    const double len = hold + 1.2;
    Mono out(samples(len));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        // Phase modulation by a sine at the note's own pitch. The index falls, so the tone starts
        // bright and mellows, and a harder hit starts brighter: at vel 0.5 it goes from 1.1 down
        // towards 0.15.
        double idx = (0.25 + 1.4 * vel) * std::exp(-t / 0.5) + 0.15;
        double tine = 0.3 * vel * std::exp(-t / 0.025);
        double m = idx * std::sin(kTwoPi * hz * t) + tine * std::sin(kTwoPi * hz * 14.0 * t);
        // The release factor is 1 at t = hold, so the level does not jump when the key goes up.
        double amp = perc(t, 0.005, 1.6) * (t < hold ? 1.0 : std::exp(-(t - hold) / 0.18));
        out[i] = static_cast<float>(std::sin(kTwoPi * hz * t + m) * amp);
    }
    return out;
}

// Three detuned saws through a slowly moving low-pass. The random phases keep the voices of a
// chord from starting in step. It draws four values from rng, so changing that number shifts the
// random stream for every part rendered after it.
Mono pad(double hz, double hold, double cutoff, Rng& rng) {
    const double rel = 1.8;
    Mono out(samples(hold + rel));
    Saw a, b, c;
    a.phase = rng.uniform();
    b.phase = rng.uniform();
    c.phase = rng.uniform();
    Svf f;
    // Seven cents, a factor of about 1.004: at 440 Hz the outer saws sit near 438.2 and 441.8 Hz
    // and beat slowly against the middle one.
    const double d = std::pow(2.0, 7.0 / 1200.0);
    const double lfo_phase = rng.uniform() * kTwoPi;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        // The filter is retuned only every 16 samples, which is plenty for a 0.13 Hz sweep. The
        // cutoff swings a quarter either way, so 1100 moves between 825 and 1375.
        if ((i & 15) == 0) f.set(cutoff * (1.0 + 0.25 * std::sin(kTwoPi * 0.13 * t + lfo_phase)), 0.6);
        float v = (a.tick(hz / d) + b.tick(hz) + c.tick(hz * d)) * (1.0f / 3.0f);
        out[i] = f.tick(v).lp * adsr(t, 0.9, 0.6, 0.8, rel, hold);
    }
    return out;
}

Mono bass(double hz, double hold) {
    // The buffer runs 0.3 s past hold to leave room for the 0.22 s release.
    Mono out(samples(hold + 0.3));
    Sine s;
    Triangle tr;
    Svf f;
    f.set(520, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        float v = 0.8f * s.tick(hz) + 0.35f * tr.tick(hz);
        out[i] = f.tick(v).lp * adsr(t, 0.012, 0.4, 0.75, 0.22, hold);
    }
    return out;
}

Mono string_pluck(double hz, double decay, Rng& rng) {
    Mono x = pluck(hz, std::min(2.5, decay * 1.3), 0.45, decay, rng);
    Svf f;
    f.set(3200, 0.7);
    for (auto& v : x) v = f.tick(v).lp;
    edge_fades(x, 0.0, 30.0);
    return x;
}

// The partials at 4 and 9.9 times the pitch get 15% and 4% of the fundamental's decay, so the
// strike is bright and the ring is soon almost a pure sine.
Mono mallet(double hz, double decay) {
    Mono out(samples(decay * 6));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        double v = std::sin(kTwoPi * hz * t) * perc(t, 0.002, decay) +
                   0.25 * std::sin(kTwoPi * hz * 4.0 * t) * perc(t, 0.001, decay * 0.15) +
                   0.06 * std::sin(kTwoPi * hz * 9.9 * t) * perc(t, 0.0005, decay * 0.04);
        out[i] = static_cast<float>(v);
    }
    return out;
}

Mono bell(double hz, double decay) {
    Mono out(samples(decay * 6));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        // The modulator at 3.5 times the pitch adds partials that are not whole multiples of it,
        // which gives the metallic tone. Its index fades faster than the note, so the tail turns
        // pure.
        double idx = 1.1 * std::exp(-t / (decay * 0.3));
        out[i] = static_cast<float>(std::sin(kTwoPi * hz * t + idx * std::sin(kTwoPi * hz * 3.5 * t)) *
                                    perc(t, 0.003, decay));
    }
    return out;
}

Mono flute(double hz, double hold, Rng& rng) {
    const double rel = 0.35;
    Mono out(samples(hold + rel));
    Sine s, h2;
    Svf breath;
    breath.set(hz * 2.0, 1.5);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        // Vibrato waits 0.25 s, then grows to its full depth of 0.5% by 0.75 s, so short notes
        // stay straight.
        double vib = 1.0 + 0.005 * std::sin(kTwoPi * 4.8 * t) * std::min(1.0, std::max(0.0, t - 0.25) / 0.5);
        float env = adsr(t, 0.07, 0.3, 0.85, rel, hold);
        float v = s.tick(hz * vib) + 0.18f * h2.tick(hz * 2 * vib) + 0.08f * breath.tick(rng.bipolar()).bp;
        out[i] = v * env;
    }
    return out;
}

Mono soft_kick() {
    Mono out(samples(0.35));
    Sine s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        // The pitch drops from 115 Hz towards 45 Hz within a few hundredths of a second. No random
        // numbers are used, so one rendered kick can be added repeatedly.
        out[i] = s.tick(45 + 70 * std::exp(-t / 0.03)) * perc(t, 0.002, 0.09);
    }
    return out;
}

Mono shaker(Rng& rng, float accent) {
    Mono out(samples(0.09));
    Svf f;
    f.set(7500, 0.9);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        // The accent only lengthens the decay here, 28 ms at accent 1 against 23.5 ms at 0.55; the
        // caller sets the loudness through the gain.
        out[i] = f.tick(rng.bipolar()).hp * perc(t, 0.006, 0.018 + 0.01 * accent);
    }
    return out;
}

// --- the loop buffer -------------------------------------------------------------------------

class Loop {
  public:
    // Members are initialised in declaration order, so beat_ and length_ must stay declared ahead
    // of the buffers sized from them. At 75 bpm a beat is 35280 samples, and 16 bars make 2257920
    // samples, or 51.2 s.
    Loop(int bpm, int bars)
        : beat_(60.0 * kRate / bpm),
          length_(static_cast<std::size_t>(std::lround(beat_ * 4 * bars))),
          dry_(length_),
          send_(length_) {}

    std::size_t length() const { return length_; }
    double beat_seconds() const { return beat_ / kRate; }

    // Adds a note starting at the given beat; pan -1 (left) .. 1 (right); send feeds the room.
    void add(const Mono& note, double beat, float gain, float pan, float send) {
        // Equal-power panning: the centre gives both sides about 0.707, and full left gives 1 and
        // 0, so a note keeps its loudness wherever it is placed.
        const float pl = gain * static_cast<float>(std::cos((pan + 1) * kPi / 4));
        const float pr = gain * static_cast<float>(std::sin((pan + 1) * kPi / 4));
        // The beat must not be negative, as the rounded value becomes unsigned. A start at or past
        // the end wraps to the front of the loop.
        std::size_t at = static_cast<std::size_t>(std::lround(beat * beat_)) % length_;
        for (std::size_t i = 0; i < note.size(); ++i) {
            std::size_t j = (at + i) % length_;
            // Tapering the end keeps a note that has not quite died away from stopping with a
            // click.
            const float v = note[i] * end_taper(i, note.size(), 30.0);
            dry_.l[j] += v * pl;
            dry_.r[j] += v * pr;
            // The send is taken after gain and pan, so the room and echo hear each note from its
            // own side.
            send_.l[j] += v * pl * send;
            send_.r[j] += v * pr * send;
        }
    }

    // Room and echo, run over the loop three times so their state is periodic, then mixed in.
    Stereo finish(double room_size, double room_damp, float room_wet, double echo_beats, float echo_feedback,
                  float echo_wet) {
        Reverb rv(room_size, room_damp);
        // The echo time follows the tempo: 1.5 beats at 75 bpm is 52920 samples, or 1.2 s. A
        // rounded length of zero is raised to one sample.
        std::size_t echo_len =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(echo_beats * beat_)));
        PingPong echo(echo_len, echo_feedback, 3000);
        Stereo out = dry_;
        // The first two passes only fill the delay lines. The third starts with the tails left by
        // the end of the loop, which is what must sound at its beginning, and is the only one
        // mixed into the output.
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t i = 0; i < length_; ++i) {
                float el, er, rl, rr;
                echo.tick(send_.l[i], send_.r[i], el, er);
                // The echoes also enter the room at half level, so the repeats sit in the same
                // space as the notes.
                rv.tick(send_.l[i] + 0.5f * el, send_.r[i] + 0.5f * er, rl, rr);
                if (pass == 2) {
                    out.l[i] += room_wet * rl + echo_wet * el;
                    out.r[i] += room_wet * rr + echo_wet * er;
                }
            }
        }
        // Fixed gain only from here on, so the seam stays as smooth as the rest.
        float p = std::max(peak(out.l), peak(out.r));
        // Both channels share one gain, which keeps the stereo balance. A silent loop keeps gain 1
        // and avoids dividing by zero.
        float g = p > 0 ? db_gain(kMusicPeakDb) / p : 1.0f;
        for (std::size_t i = 0; i < length_; ++i) {
            out.l[i] *= g;
            out.r[i] *= g;
        }
        return out;
    }

  private:
    double beat_;  // samples per beat (whole for every tempo we use)
    std::size_t length_;
    // Two buffers of equal length: the direct sound, and the signal that feeds the room and echo.
    Stereo dry_, send_;
};

// --- melody ----------------------------------------------------------------------------------

struct Scale {
    int tonic;               // pitch class
    // Needs at least one value, and all in 0..11: contains() compares them with a pitch class, and
    // step() keeps searching until one matches.
    std::vector<int> steps;  // intervals of the mode
    bool contains(int midi) const {
        // The second modulo handles notes below the tonic: midi 2 with tonic 5 gives -3, which
        // becomes 9.
        int pc = ((midi - tonic) % 12 + 12) % 12;
        return std::find(steps.begin(), steps.end(), pc) != steps.end();
    }
    // Moves n scale steps from a note (snapping it to the scale first).
    int step(int midi, int n) const {
        while (!contains(midi)) --midi;
        // Each count ends on the next scale note. In C major, 61 moved by 2 first snaps down to
        // 60, then goes to 62 and 64. With n = 0 only the snap happens.
        while (n > 0) {
            ++midi;
            while (!contains(midi)) ++midi;
            --n;
        }
        while (n < 0) {
            --midi;
            while (!contains(midi)) --midi;
            ++n;
        }
        return midi;
    }
};

// Only sounding notes become entries; beat counts from the start of the loop, and rests show up as
// gaps.
struct MelodyNote {
    double beat;
    double len;  // beats
    int midi;
};

struct Event {
    int eighths;  // length
    bool rest;
    int move;  // scale steps from the last note
};

using Motif = std::vector<Event>;  // one bar, eight eighths

// Bar rhythms in eighths; negative is a rest.
const std::vector<std::vector<int>> kRhythms = {
    {2, 2, 2, 2}, {4, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 4},  {4, 4},
    {2, 2, 4},    {3, 3, 2}, {1, 1, 2, 4}, {-2, 2, 2, 2}, {6, 2},
};
// Used for the fourth bar of a phrase. Each pattern ends on a rest or a note of at least six
// eighths, so the phrase comes to a stop. As in kRhythms, the absolute values must add up to
// eight, or notes would run out of step with the bar.
const std::vector<std::vector<int>> kCadences = {{6, -2}, {4, -4}, {8}, {2, 6}};

Motif make_motif(Rng& rng, bool cadence, double density) {
    const auto& pool = cadence ? kCadences : kRhythms;
    std::vector<int> r;
    // Sparser music leans to the longer patterns at the end of the pool.
    for (int tries = 0; tries < 8; ++tries) {
        // A pattern of at most two entries is taken at once, a busier one with probability
        // density; the eighth draw is kept regardless. At density 0.3 the two-note bars, 2 of the
        // 10 patterns, come up about 45% of the time instead of 20%.
        r = pool[rng.below(static_cast<int>(pool.size()))];
        if (cadence || r.size() <= 2 || rng.uniform() < density) break;
    }
    Motif m;
    // Half of the twelve entries are single steps, so the tune mostly moves to neighbouring notes
    // and seldom leaps. The bound in below(12) must match the table size.
    static const int moves[] = {-2, -1, -1, 1, 1, 2, -3, 3, 0, 1, -1, 2};
    for (int len : r) m.push_back({std::abs(len), len < 0, moves[rng.below(12)]});
    return m;
}

// Turns reusable motifs into notes: each event moves from the last sounding note by scale steps,
// is kept inside lo..hi, and is pulled to a chord tone where the beat is strong. It has its own
// generator, so changes to the instruments' random draws leave the tune alone.
std::vector<MelodyNote> make_melody(const std::vector<Chord>& chords, const Scale& scale, int lo, int hi,
                                    double density, std::uint64_t seed) {
    Rng rng(seed);
    const int bars = static_cast<int>(chords.size());
    // Phrase plan A A' B A'': motifs are reused so the tune is something to recognise.
    std::vector<Motif> a, b;
    for (int i = 0; i < 4; ++i) a.push_back(make_motif(rng, i == 3, density));
    for (int i = 0; i < 4; ++i) b.push_back(make_motif(rng, i == 3, density));
    Motif a2 = make_motif(rng, false, density);
    std::vector<MelodyNote> out;
    int prev = (lo + hi) / 2;
    for (int bar = 0; bar < bars; ++bar) {
        int phrase = (bar / 4) % 4;
        int k = bar % 4;
        // Over 16 bars, bars 0-3 and 12-15 use a, bars 4-7 use a with a2 in bar 6, and bars 8-11
        // use b. The last phrase still differs from the first, since the chords and the note it
        // starts from differ.
        const Motif& m = phrase == 2 ? b[k] : (phrase == 1 && k == 2 ? a2 : a[k]);
        auto pcs = pitch_classes(chords[bar]);
        int pos = 0;
        for (const auto& e : m) {
            if (!e.rest) {
                int target = scale.step(prev, e.move);
                // Pull back towards the middle of the range.
                if (target > hi - 2 && e.move > 0) target = scale.step(prev, -std::abs(e.move));
                // A move that would end near an edge is mirrored: in 72..88, a rise landing above
                // 86 goes down by as many steps, and a fall landing below 74 goes up.
                if (target < lo + 2 && e.move < 0) target = scale.step(prev, std::abs(e.move));
                // Strong means the first or third beat of the bar, or a note of two beats or
                // longer, where a clash with the chord would be heard most.
                bool strong = pos % 4 == 0 || e.eighths >= 4;
                if (strong) {
                    int best = target, bd = 99;
                    // Finds the nearest chord tone within four semitones. Going upwards with a
                    // strict comparison makes the lower one win a tie: over C major, 74 goes to 72
                    // rather than 76. If none lies in range, the target stays.
                    for (int d = -4; d <= 4; ++d) {
                        int n = target + d;
                        if (n < lo || n > hi) continue;
                        if (std::find(pcs.begin(), pcs.end(), ((n % 12) + 12) % 12) == pcs.end()) continue;
                        if (std::abs(d) < bd) {
                            bd = std::abs(d);
                            best = n;
                        }
                    }
                    target = best;
                }
                target = std::clamp(target, lo, hi);
                // The clamp can land off the scale, so weak notes are snapped back. Strong notes
                // stay put, since a chord tone may lie outside the scale.
                if (!scale.contains(target) && !strong) target = scale.step(target, 0);
                out.push_back({bar * 4 + pos * 0.5, e.eighths * 0.5, target});
                // Rests leave prev alone, so the next move counts from the last note heard.
                prev = target;
            }
            pos += e.eighths;
        }
    }
    return out;
}

// --- the songs -------------------------------------------------------------------------------

struct Mix {
    // Gain per part. At 0 the kick and shaker are skipped altogether; keys and arpeggio are
    // switched by their enums, and the other parts are still rendered at zero gain.
    float pad = 0, keys = 0, arp = 0, bass = 0, melody = 0, kick = 0, shaker = 0;
};

enum class Lead { bell, mallet, flute, e_piano };
enum class Keys { none, e_piano_comp, e_piano_sustain };
enum class Arp { none, pluck_eighths, bell_quarters };

// The songs below fill this by position, so a new or moved field must be changed at the same place
// in each of them.
struct Song {
    int bpm;
    Scale scale;
    // Must not be empty, as the loop length comes from it and note positions are taken modulo that
    // length.
    std::vector<Chord> chords;  // one per bar
    Lead lead;
    int lead_lo, lead_hi;
    double density;
    Keys keys;
    Arp arp;
    double pad_cutoff;
    Mix mix;
    bool groove;  // walking bass and soft percussion
    double room_size, room_damp;
    float room_wet;
    double echo_beats;
    float echo_feedback, echo_wet;
    std::uint64_t seed;
};

// Renders the accompaniment bar by bar, then the melody, and lets the loop add room and echo. All
// instruments share one random stream, so adding or reordering a part that draws from it changes
// the noise and phases of those after it.
Stereo render(const Song& s) {
    Rng rng(s.seed);
    Loop loop(s.bpm, static_cast<int>(s.chords.size()));
    const double beat = loop.beat_seconds();
    std::vector<int> prev_pad, prev_keys;
    for (std::size_t bar = 0; bar < s.chords.size(); ++bar) {
        const Chord& c = s.chords[bar];
        const double b0 = bar * 4.0;
        // Pad: the whole bar, voices spread across the field.
        auto pv = voice(c, prev_pad, 50, 70);
        prev_pad = pv;
        for (std::size_t k = 0; k < pv.size(); ++k) {
            // Four voices land at -0.6, -0.2, 0.2 and 0.6; a single voice is centred, which also
            // avoids dividing by zero.
            float pan = pv.size() > 1 ? -0.6f + 1.2f * k / (pv.size() - 1) : 0.0f;
            // Dividing by the number of voices keeps a five-note chord from being louder than a
            // triad. The pad's release runs on past the bar line, so neighbouring chords blend.
            loop.add(pad(midi_hz(pv[k]), 4 * beat - 0.05, s.pad_cutoff, rng), b0, s.mix.pad / pv.size(), pan,
                     0.5f);
        }
        // Keys.
        if (s.keys != Keys::none) {
            auto kv = voice(c, prev_keys, 55, 74);
            prev_keys = kv;
            struct Hit {
                double at, len;
                float vel;
            };
            // Times and lengths are in beats from the start of the bar.
            std::vector<Hit> hits =
                s.keys == Keys::e_piano_comp
                    ? std::vector<Hit>{{0, 1.4, 0.7f}, {1.5, 1.0, 0.5f}, {3.0, 0.9, 0.45f}}
                    : std::vector<Hit>{{0, 3.8, 0.6f}};
            for (const auto& h : hits)
                for (std::size_t k = 0; k < kv.size(); ++k) {
                    // a slight strum, low to high
                    double at = b0 + h.at + 0.012 * k / beat;
                    // The velocity counts twice, in the tone and in the gain, so softer hits are
                    // also darker.
                    loop.add(e_piano(midi_hz(kv[k]), h.len * beat, h.vel), at, s.mix.keys * h.vel / kv.size(),
                             -0.25f, 0.35f);
                }
        }
        // Arpeggio.
        if (s.arp == Arp::pluck_eighths) {
            // Passing no previous voicing centres every bar in the range, so the arpeggio does not
            // drift in register.
            auto av = voice(c, {}, 62, 80);
            const int order[] = {0, 1, 2, 3, 2, 1, 0, 1};
            for (int e = 0; e < 8; ++e) {
                // The modulo lets one pattern serve every chord size: on a triad, index 3 plays
                // voice 0 again.
                int n = av[order[e] % av.size()];
                float vel = (e % 2 == 0) ? 1.0f : 0.7f;
                loop.add(string_pluck(midi_hz(n), 1.1, rng), b0 + e * 0.5, s.mix.arp * vel, 0.35f, 0.4f);
            }
        } else if (s.arp == Arp::bell_quarters) {
            auto av = voice(c, {}, 67, 86);
            const int order[] = {0, 2, 1, 3};
            for (int e = 0; e < 4; ++e) {
                int n = av[order[e] % av.size()];
                // The bells fall between the beats and alternate from left to right.
                loop.add(bell(midi_hz(n), 0.9), b0 + e + 0.5, s.mix.arp * (e == 0 ? 1.0f : 0.75f),
                         e % 2 ? 0.5f : -0.5f, 0.7f);
            }
        }
        // Bass.
        const double root_hz = midi_hz(c.bass);
        if (s.groove) {
            // root, fifth, octave and a note leading to the next bar
            const Chord& next = s.chords[(bar + 1) % s.chords.size()];
            // The last note leads into the next bass, from a semitone below if that is higher,
            // otherwise from a tone above: 38 to 43 gives 42, 41 to 38 gives 40. From 45 to 46 it
            // would repeat 45, so the fifth, 52, is played. The last bar leads into the first.
            int lead_in = next.bass + (next.bass > c.bass ? -1 : 2);
            if (lead_in == c.bass) lead_in = c.bass + 7;
            const struct {
                double at, len;
                int note;
                float vel;
            } line[] = {{0, 1.4, c.bass, 1.0f},
                        {1.5, 0.5, c.bass + 7, 0.7f},
                        {2, 1.0, c.bass + 12, 0.8f},
                        {3, 0.5, c.bass + 7, 0.7f},
                        {3.5, 0.45, lead_in, 0.75f}};
            for (const auto& n : line)
                loop.add(bass(midi_hz(n.note), n.len * beat), b0 + n.at, s.mix.bass * n.vel, 0.0f, 0.05f);
        } else {
            loop.add(bass(root_hz, 2.4 * beat), b0, s.mix.bass, 0.0f, 0.05f);
            loop.add(bass(midi_hz(c.bass + 7), 0.9 * beat), b0 + 2.5, s.mix.bass * 0.6f, 0.0f, 0.05f);
            loop.add(bass(root_hz, 0.45 * beat), b0 + 3.5, s.mix.bass * 0.5f, 0.0f, 0.05f);
        }
        // Percussion.
        if (s.mix.kick > 0) {
            Mono k = soft_kick();
            loop.add(k, b0, s.mix.kick, 0.0f, 0.05f);
            loop.add(k, b0 + 2, s.mix.kick * 0.8f, 0.0f, 0.05f);
        }
        if (s.mix.shaker > 0) {
            for (int e = 0; e < 8; ++e) {
                // The shaker accents the offbeats, against the kick on beats one and three.
                float acc = (e % 2 == 1) ? 1.0f : 0.55f;
                loop.add(shaker(rng, acc), b0 + e * 0.5, s.mix.shaker * acc, 0.3f, 0.2f);
            }
        }
    }
    // Melody.
    for (const auto& n : make_melody(s.chords, s.scale, s.lead_lo, s.lead_hi, s.density, s.seed * 7 + 1)) {
        double hz = midi_hz(n.midi);
        double hold = n.len * beat * 0.92;
        Mono note;
        // Bell and mallet ring freely, so a longer note only gets a longer decay; flute and
        // e_piano are held for 92% of the length, leaving a small gap before the next note.
        switch (s.lead) {
            case Lead::bell:
                note = bell(hz, 0.5 + n.len * beat * 0.5);
                break;
            case Lead::mallet:
                note = mallet(hz, 0.35 + n.len * beat * 0.2);
                break;
            case Lead::flute:
                note = flute(hz, hold, rng);
                break;
            case Lead::e_piano:
                note = e_piano(hz, hold, 0.55f);
                break;
        }
        loop.add(note, n.beat, s.mix.melody, 0.05f, 0.6f);
    }
    return loop.finish(s.room_size, s.room_damp, s.room_wet, s.echo_beats, s.echo_feedback, s.echo_wet);
}

const Scale kMajorC{0, {0, 2, 4, 5, 7, 9, 11}};
const Scale kMajorG{7, {0, 2, 4, 5, 7, 9, 11}};
const Scale kMinorD{2, {0, 2, 3, 5, 7, 8, 10}};
const Scale kMajorF{5, {0, 2, 4, 5, 7, 9, 11}};

// Semitones above the root. voice() folds them into close position, so the ninth of add9 lands
// right beside the root instead of on top.
const std::vector<int> maj{0, 4, 7}, maj7{0, 4, 7, 11}, min7{0, 3, 7, 10}, dom7{0, 4, 7, 10},
    sus7{0, 5, 7, 10}, six{0, 4, 7, 9}, add9{0, 4, 7, 14}, min9{0, 3, 7, 10, 14}, sus4{0, 5, 7};

// Menu: unhurried, keys and pad, a bell singing over them.
Song menu_song() {
    // Each entry is bass note, root and shape. A bass other than the root gives an inversion: {40,
    // 0, maj} is C major over E. The 16 bars fill the four melody phrases once, and the closing G
    // chord leads back to C.
    std::vector<Chord> ch = {
        {36, 0, maj7}, {45, 9, min7}, {38, 2, min7}, {43, 7, sus7}, {36, 0, maj7}, {40, 4, min7},
        {41, 5, maj7}, {43, 7, six},  {45, 9, min7}, {40, 4, min7}, {41, 5, maj7}, {40, 0, maj},
        {38, 2, min9}, {47, 7, maj},  {41, 5, maj7}, {43, 7, sus7},
    };
    Song s{75,
           kMajorC,
           ch,
           Lead::bell,
           72,
           88,
           0.45,
           Keys::e_piano_comp,
           Arp::none,
           1100,
           Mix{0.5f, 0.55f, 0, 0.55f, 0.32f, 0, 0},
           false,
           0.75,
           0.45,
           0.5f,
           1.5,
           0.3f,
           0.18f,
           1001};
    return s;
}

// Area 1: bright and light, plucked arpeggios and a wooden mallet tune.
Song area1_song() {
    std::vector<Chord> ch = {
        {43, 7, maj},  {42, 2, maj}, {40, 4, min7}, {36, 0, maj7}, {43, 7, maj}, {47, 11, min7},
        {36, 0, add9}, {38, 2, maj}, {40, 4, min7}, {36, 0, maj7}, {47, 7, maj}, {38, 2, maj},
        {36, 0, maj},  {38, 2, maj}, {43, 7, maj},  {38, 2, sus4},
    };
    // An echo of 0.75 beats at 84 bpm is about 0.54 s, so its repeats fall between the arpeggio's
    // eighths.
    Song s{84,
           kMajorG,
           ch,
           Lead::mallet,
           71,
           86,
           0.7,
           Keys::none,
           Arp::pluck_eighths,
           1500,
           Mix{0.32f, 0, 0.32f, 0.5f, 0.42f, 0, 0.05f},
           false,
           0.6,
           0.5,
           0.35f,
           0.75,
           0.25f,
           0.12f,
           2002};
    return s;
}

// Area 2: dreamy and slow, a wide pad, falling bell echoes and a breathy flute.
Song area2_song() {
    std::vector<Chord> ch = {
        {38, 2, min9},  {46, 10, maj7}, {41, 5, maj7},  {36, 0, six},  {38, 2, min9}, {43, 7, min9},
        {46, 10, maj7}, {45, 9, sus7},  {46, 10, maj7}, {45, 5, maj7}, {43, 7, min7}, {38, 2, min7},
        {46, 10, maj7}, {36, 0, six},   {38, 2, min9},  {45, 9, sus7},
    };
    // The one-beat echo equals the spacing of the bell arpeggio, so repeats fall together with
    // later bells.
    Song s{70,
           kMinorD,
           ch,
           Lead::flute,
           69,
           84,
           0.3,
           Keys::e_piano_sustain,
           Arp::bell_quarters,
           900,
           Mix{0.7f, 0.3f, 0.16f, 0.5f, 0.3f, 0, 0},
           false,
           0.88,
           0.4,
           0.6f,
           1.0,
           0.4f,
           0.22f,
           3003};
    return s;
}

// Area 3: warm and lively, a soft groove under keys and a flute line.
Song area3_song() {
    std::vector<Chord> ch = {
        {41, 5, maj7},  {38, 2, min7}, {43, 7, min7}, {36, 0, dom7}, {41, 5, maj7},  {45, 9, min7},
        {46, 10, maj7}, {36, 0, sus7}, {38, 2, min7}, {45, 9, min7}, {46, 10, maj7}, {45, 5, maj7},
        {43, 7, min7},  {36, 0, dom7}, {41, 5, maj7}, {36, 0, sus7},
    };
    // Here groove is on, so the last bar's bass 36 walks through 40 into the 41 that opens the
    // loop.
    Song s{90,
           kMajorF,
           ch,
           Lead::e_piano,
           72,
           86,
           0.6,
           Keys::e_piano_comp,
           Arp::none,
           1300,
           Mix{0.35f, 0.45f, 0, 0.6f, 0.34f, 0.35f, 0.06f},
           true,
           0.6,
           0.5,
           0.35f,
           0.75,
           0.3f,
           0.15f,
           4004};
    return s;
}

}  // namespace

const std::vector<std::string>& music_names() {
    static const std::vector<std::string> names = {"soundBgmMenu", "soundBgmArea1", "soundBgmArea2",
                                                   "soundBgmArea3"};
    return names;
}

// Renders from scratch on every call. The names must match music_names(), and an unknown one
// throws.
Stereo make_music(const std::string& name) {
    if (name == "soundBgmMenu") return render(menu_song());
    if (name == "soundBgmArea1") return render(area1_song());
    if (name == "soundBgmArea2") return render(area2_song());
    if (name == "soundBgmArea3") return render(area3_song());
    throw std::invalid_argument("no music named " + name);
}

}  // namespace soundgen
