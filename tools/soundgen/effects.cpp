// The short effects. Each one is built from a few voices: tones (sine, FM), filtered noise,
// plucked strings, with envelopes and, for the bigger moments, a short room.
#include <functional>
#include <map>
#include <stdexcept>

#include "soundgen.hpp"

namespace soundgen {

namespace {

constexpr double kEffectPeakDb = -3.0;

double t_of(std::size_t i) { return static_cast<double>(i) / kRate; }

// A sine whose frequency glides exponentially from f0 to f1 over glide seconds.
Mono glide_sine(double seconds, double f0, double f1, double glide, const std::function<float(double)>& env) {
    Mono out(samples(seconds));
    Sine osc;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        double k = std::min(1.0, t / glide);
        double hz = f0 * std::pow(f1 / f0, k);
        out[i] = osc.tick(hz) * env(t);
    }
    return out;
}

// Two-operator FM: a bright strike whose overtones fade faster than the tone.
Mono fm_bell(double hz, double seconds, double decay, double ratio, double index, double attack = 0.002) {
    Mono out(samples(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        double mod_index = index * std::exp(-t / (decay * 0.35));
        double m = std::sin(kTwoPi * hz * ratio * t);
        out[i] = static_cast<float>(std::sin(kTwoPi * hz * t + mod_index * m)) * perc(t, attack, decay);
    }
    return out;
}

// Noise through a band-pass whose centre moves exponentially from f0 to f1.
Mono noise_sweep(double seconds, double f0, double f1, double q, const std::function<float(double)>& env,
                 Rng& rng) {
    Mono out(samples(seconds));
    Svf f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        double k = t / seconds;
        f.set(f0 * std::pow(f1 / f0, k), q);
        out[i] = f.tick(rng.bipolar()).bp * env(t);
    }
    return out;
}

// Sum of decaying partials (frequency, relative level, decay seconds): bars, blades, coins.
struct Partial {
    double hz, level, decay;
};
Mono partials(double seconds, const std::vector<Partial>& ps, double attack = 0.001) {
    Mono out(samples(seconds));
    for (const auto& p : ps) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            double t = t_of(i);
            out[i] += static_cast<float>(p.level * std::sin(kTwoPi * p.hz * t)) * perc(t, attack, p.decay);
        }
    }
    return out;
}

void lowpass(Mono& x, double hz, double q = 0.707) {
    Svf f;
    f.set(hz, q);
    for (auto& v : x) v = f.tick(v).lp;
}

void highpass(Mono& x, double hz, double q = 0.707) {
    Svf f;
    f.set(hz, q);
    for (auto& v : x) v = f.tick(v).hp;
}

void soft_clip(Mono& x, float drive) {
    for (auto& v : x) v = std::tanh(v * drive) / std::tanh(drive);
}

// --- the effects -----------------------------------------------------------------------------

// A soft wooden click: a short tone with a touch of noise on the attack.
Mono button() {
    Rng rng(11);
    Mono x = glide_sine(0.09, 1250, 980, 0.02, [](double t) { return perc(t, 0.0008, 0.014); });
    mix_into(x, glide_sine(0.05, 2600, 2300, 0.01, [](double t) { return perc(t, 0.0005, 0.006); }), 0,
             0.35f);
    Mono tick(samples(0.004));
    for (std::size_t i = 0; i < tick.size(); ++i) tick[i] = rng.bipolar() * perc(t_of(i), 0.0002, 0.0008);
    lowpass(tick, 6000);
    mix_into(x, tick, 0, 0.5f);
    lowpass(x, 7000);
    return x;
}

// Scene opening: an airy swell rising in pitch, with a faint shimmer on top.
Mono circle_in() {
    Rng rng(21);
    const double len = 0.7;
    auto env = [len](double t) {
        double k = t / len;
        return static_cast<float>(std::pow(std::sin(kPi * std::pow(k, 0.8)), 2.0));
    };
    Mono x = noise_sweep(len, 350, 3200, 1.8, env, rng);
    Mono s = glide_sine(len, 520, 1040, len, [&](double t) { return 0.08f * env(t); });
    mix_into(x, s, 0);
    mix_into(x, glide_sine(len, 780, 1560, len, [&](double t) { return 0.05f * env(t); }), 0);
    add_reverb(x, 0.5, 0.5, 0.25f, 0.4);
    return x;
}

// Scene closing: the same air falling away.
Mono circle_out() {
    Rng rng(22);
    const double len = 0.7;
    auto env = [len](double t) {
        double k = t / len;
        return static_cast<float>(std::pow(std::sin(kPi * (1.0 - std::pow(1.0 - k, 0.8))), 2.0));
    };
    Mono x = noise_sweep(len, 3200, 320, 1.8, env, rng);
    mix_into(x, glide_sine(len, 1040, 520, len, [&](double t) { return 0.08f * env(t); }), 0);
    mix_into(x, glide_sine(len, 1560, 780, len, [&](double t) { return 0.05f * env(t); }), 0);
    add_reverb(x, 0.5, 0.5, 0.25f, 0.4);
    return x;
}

// Undo: a chord that swells backwards and stops with a soft pop, like time running back.
Mono undo() {
    const double len = 0.26;
    Mono x(samples(len));
    for (double hz : {midi_hz(76), midi_hz(81), midi_hz(88)}) {
        Mono n(samples(len));
        for (std::size_t i = 0; i < n.size(); ++i) {
            double t = t_of(i);
            double back = len - t;  // time reversed strike
            double mod = 1.2 * std::exp(-back / 0.06);
            n[i] = static_cast<float>(std::sin(kTwoPi * hz * t + mod * std::sin(kTwoPi * hz * 2 * t))) *
                   static_cast<float>(std::exp(-back / 0.07));
        }
        mix_into(x, n, 0, 0.33f);
    }
    // ends on a short, low pop rather than a cut
    mix_into(x, glide_sine(0.06, 420, 260, 0.03, [](double t) { return perc(t, 0.001, 0.012); }),
             samples(len - 0.012), 0.6f);
    edge_fades(x, 1.0, 6.0);
    return x;
}

// Dialog slide-out: a plain breath of air, falling.
Mono whoosh() {
    Rng rng(31);
    const double len = 0.42;
    auto env = [len](double t) {
        double k = t / len;
        return static_cast<float>(std::pow(k, 0.6) * std::pow(1.0 - k, 1.6) * 3.2);
    };
    Mono x = noise_sweep(len, 2600, 420, 1.4, env, rng);
    Mono body = noise_sweep(
        len, 900, 250, 0.9, [&](double t) { return 0.5f * env(t); }, rng);
    mix_into(x, body, 0);
    return x;
}

// Dialog slide-in: a soft pop and a bright two-note lift.
Mono dialog_in() {
    Mono x = glide_sine(0.08, 260, 620, 0.035, [](double t) { return perc(t, 0.002, 0.025); });
    mix_into(x, fm_bell(midi_hz(79), 0.3, 0.09, 2.0, 0.8), samples(0.03), 0.45f);
    mix_into(x, fm_bell(midi_hz(86), 0.32, 0.12, 2.0, 0.8), samples(0.09), 0.45f);
    add_reverb(x, 0.35, 0.6, 0.18f, 0.25);
    return x;
}

// Board start: a rising major arpeggio on a warm bell, ringing into a small room.
Mono level_intro() {
    Mono x(samples(1.2));
    const int notes[] = {60, 64, 67, 72, 76};
    for (int i = 0; i < 5; ++i) {
        double start = 0.085 * i;
        double dec = i == 4 ? 0.45 : 0.3;
        mix_into(x, fm_bell(midi_hz(notes[i]), 1.1 - start, dec, 1.0, 1.4, 0.004), samples(start), 0.3f);
        mix_into(x, fm_bell(midi_hz(notes[i] + 12), 0.5, dec * 0.5, 3.5, 0.6), samples(start), 0.06f);
    }
    // a soft chord under the last note
    for (int n : {48, 55, 64}) {
        Mono pad(samples(1.0));
        Sine s;
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = s.tick(midi_hz(n)) * adsr(t_of(i), 0.06, 0.3, 0.4, 0.5, 0.35);
        mix_into(x, pad, samples(0.34), 0.12f);
    }
    add_reverb(x, 0.6, 0.45, 0.3f, 0.6);
    return x;
}

// A wild card taken: a quick sparkling run up a pentatonic scale over a shimmer.
Mono take_wild_card() {
    Rng rng(41);
    Mono x(samples(1.0));
    const int run[] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93};
    for (int i = 0; i < 10; ++i)
        mix_into(x, fm_bell(midi_hz(run[i]), 0.5, 0.14, 3.0, 1.1), samples(0.032 * i), 0.22f);
    Mono sh = noise_sweep(
        0.6, 4000, 9000, 2.5,
        [](double t) { return static_cast<float>(0.25 * std::sin(kPi * std::min(1.0, t / 0.6))); }, rng);
    mix_into(x, sh, 0);
    add_reverb(x, 0.7, 0.35, 0.35f, 0.6);
    return x;
}

// Brass-like voice: saws whose filter opens with the note, a bit of vibrato.
Mono brass(double hz, double seconds, double hold) {
    Mono out(samples(seconds));
    Saw a, b;
    Svf f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        float env = adsr(t, 0.03, 0.15, 0.75, 0.35, hold);
        double vib = 1.0 + 0.004 * std::sin(kTwoPi * 5.2 * t) * std::min(1.0, t / 0.3);
        f.set(450 + 2300 * env, 0.75);
        float v = 0.5f * (a.tick(hz * vib) + b.tick(hz * vib * 1.003));
        out[i] = f.tick(v).lp * env;
    }
    return out;
}

// Board won: a short fanfare that lands on a full major chord with bells.
Mono win() {
    Mono x(samples(2.6));
    struct Note {
        double at;
        int midi;
        double hold;
    };
    const Note lead[] = {{0.0, 67, 0.1},   {0.12, 72, 0.1},  {0.24, 76, 0.1},
                         {0.38, 79, 0.32}, {0.76, 76, 0.12}, {0.92, 79, 1.1}};
    for (const auto& n : lead)
        mix_into(x, brass(midi_hz(n.midi), n.hold + 0.5, n.hold), samples(n.at), 0.32f);
    for (int m : {48, 55, 60, 64, 67}) mix_into(x, brass(midi_hz(m), 1.7, 1.1), samples(0.92), 0.14f);
    for (int m : {84, 88, 91}) mix_into(x, fm_bell(midi_hz(m), 1.4, 0.5, 3.5, 0.6), samples(0.92), 0.1f);
    lowpass(x, 9000);
    add_reverb(x, 0.7, 0.4, 0.3f, 0.8);
    return x;
}

// Soft, breathy lead: triangle with a little noise and a late vibrato.
Mono soft_lead(double hz, double seconds, double hold, Rng& rng) {
    Mono out(samples(seconds));
    Triangle tri;
    Sine sub;
    Svf breath;
    breath.set(hz * 3, 2.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i);
        double vib = 1.0 + 0.006 * std::sin(kTwoPi * 4.6 * t) * std::min(1.0, std::max(0.0, t - 0.15) / 0.4);
        float env = adsr(t, 0.05, 0.2, 0.8, 0.4, hold);
        float v =
            0.7f * tri.tick(hz * vib) + 0.3f * sub.tick(hz * vib) + 0.05f * breath.tick(rng.bipolar()).bp;
        out[i] = v * env;
    }
    return out;
}

// Board lost: a slow falling line over a darkening minor chord.
Mono lose() {
    Rng rng(51);
    Mono x(samples(2.6));
    struct Note {
        double at;
        int midi;
        double hold;
    };
    const Note line[] = {{0.0, 72, 0.28}, {0.34, 70, 0.28}, {0.68, 68, 0.28}, {1.02, 67, 1.0}};
    for (const auto& n : line)
        mix_into(x, soft_lead(midi_hz(n.midi), n.hold + 0.5, n.hold, rng), samples(n.at), 0.35f);
    auto chord = [&](std::initializer_list<int> ns, double at, double hold) {
        for (int m : ns) {
            Mono p(samples(hold + 0.6));
            Saw s;
            Svf f;
            f.set(900, 0.7);
            for (std::size_t i = 0; i < p.size(); ++i)
                p[i] = f.tick(s.tick(midi_hz(m))).lp * adsr(t_of(i), 0.12, 0.3, 0.7, 0.6, hold);
            mix_into(x, p, samples(at), 0.09f);
        }
    };
    chord({53, 56, 60}, 0.0, 0.95);      // F minor
    chord({48, 55, 60, 63}, 1.02, 1.0);  // C minor
    add_reverb(x, 0.65, 0.5, 0.3f, 0.7);
    return x;
}

// A card turned or flicked off the stock: a crisp paper snap with a little body.
Mono new_deck() {
    Rng rng(61);
    Mono x(samples(0.16));
    Svf hi, lo;
    hi.set(3200, 1.2);
    lo.set(700, 1.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = t_of(i);
        float n = rng.bipolar();
        x[i] = hi.tick(n).bp * perc(t, 0.0008, 0.018) + 0.6f * lo.tick(n).bp * perc(t - 0.008, 0.002, 0.025);
    }
    return x;
}

// A card flying: two quick snaps and a short rush of air between them.
Mono flip() {
    Rng rng(71);
    Mono x(samples(0.26));
    Svf a, b;
    a.set(4200, 1.5);
    b.set(2600, 1.5);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = t_of(i);
        float n = rng.bipolar();
        x[i] = a.tick(n).bp * perc(t, 0.0006, 0.012) + 0.8f * b.tick(n).bp * perc(t - 0.055, 0.0006, 0.015);
    }
    Mono air = noise_sweep(
        0.2, 1200, 3500, 1.0,
        [](double t) { return static_cast<float>(0.35 * std::sin(kPi * std::min(1.0, t / 0.2))); }, rng);
    mix_into(x, air, 0);
    return x;
}

// A card scored: a bright rising chime; the game raises its pitch with the streak.
Mono combo() {
    Mono x(samples(0.42));
    auto tone = [](int midi, double decay) {
        Mono n = fm_bell(midi_hz(midi), 0.4, decay, 2.0, 0.7, 0.002);
        Mono up = glide_sine(0.4, midi_hz(midi) * 0.94, midi_hz(midi), 0.03,
                             [decay](double t) { return perc(t, 0.002, decay); });
        mix_into(n, up, 0, 0.6f);
        return n;
    };
    mix_into(x, tone(84, 0.08), 0, 0.5f);
    mix_into(x, tone(91, 0.14), samples(0.055), 0.5f);
    add_reverb(x, 0.3, 0.6, 0.12f, 0.15);
    return x;
}

// A card that cannot be played: a dull double knock on wood.
Mono wrong_card() {
    Rng rng(81);
    Mono x(samples(0.3));
    auto knock = [&](double gain) {
        Mono k = glide_sine(0.12, 190, 120, 0.05, [](double t) { return perc(t, 0.001, 0.03); });
        Mono n(samples(0.03));
        Svf f;
        f.set(800, 1.4);
        for (std::size_t i = 0; i < n.size(); ++i)
            n[i] = f.tick(rng.bipolar()).bp * perc(t_of(i), 0.0005, 0.006);
        mix_into(k, n, 0, 1.2f);
        for (auto& v : k) v *= static_cast<float>(gain);
        return k;
    };
    mix_into(x, knock(1.0), 0);
    mix_into(x, knock(0.7), samples(0.11));
    lowpass(x, 1800);
    return x;
}

// A card drawn from the stock: a short slide of card on card ending in a light tap.
Mono miss_card() {
    Rng rng(91);
    const double slide = 0.13;
    Mono x = noise_sweep(
        slide + 0.05, 1800, 4200, 1.1,
        [slide](double t) {
            if (t > slide) return static_cast<float>(std::exp(-(t - slide) / 0.01));
            return static_cast<float>(0.2 + 0.8 * t / slide);
        },
        rng);
    for (auto& v : x) v *= 0.6f;
    Mono tap(samples(0.06));
    Svf f;
    f.set(2400, 1.3);
    for (std::size_t i = 0; i < tap.size(); ++i)
        tap[i] = f.tick(rng.bipolar()).bp * perc(t_of(i), 0.0006, 0.012);
    mix_into(x, tap, samples(slide));
    return x;
}

// Knife clears a snake: a blade swish, a metallic ring and a small thud.
Mono knife_kill_snake() {
    Rng rng(101);
    Mono x = noise_sweep(
        0.16, 1200, 7000, 2.0,
        [](double t) { return static_cast<float>(std::sin(kPi * std::min(1.0, t / 0.16)) * 0.8); }, rng);
    Mono ring = partials(
        0.7, {{2093, 0.5, 0.35}, {2109, 0.3, 0.3}, {3390, 0.35, 0.22}, {5010, 0.2, 0.15}, {6730, 0.12, 0.1}});
    mix_into(x, ring, samples(0.12), 0.6f);
    mix_into(x, glide_sine(0.15, 150, 70, 0.08, [](double t) { return perc(t, 0.002, 0.04); }), samples(0.12),
             0.6f);
    add_reverb(x, 0.4, 0.5, 0.15f, 0.3);
    return x;
}

// Up and down cards: two quick notes, rising or falling.
Mono two_blips(int first, int second) {
    Mono x(samples(0.3));
    auto blip = [](int midi) {
        Mono n(samples(0.18));
        Triangle tr;
        Sine s;
        for (std::size_t i = 0; i < n.size(); ++i) {
            double t = t_of(i);
            n[i] = (0.6f * tr.tick(midi_hz(midi)) + 0.4f * s.tick(midi_hz(midi) * 2)) * perc(t, 0.003, 0.045);
        }
        return n;
    };
    mix_into(x, blip(first), 0, 0.5f);
    mix_into(x, blip(second), samples(0.075), 0.5f);
    lowpass(x, 6000);
    return x;
}

// Bomb tick: a dry, tight clock tick.
Mono bomb_tick() {
    Rng rng(111);
    Mono x = partials(0.1, {{2450, 0.6, 0.012}, {3980, 0.35, 0.008}, {5600, 0.2, 0.005}}, 0.0003);
    Mono n(samples(0.005));
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = rng.bipolar() * perc(t_of(i), 0.0001, 0.0007);
    highpass(n, 3000);
    mix_into(x, n, 0, 0.8f);
    mix_into(x, glide_sine(0.05, 900, 700, 0.02, [](double t) { return perc(t, 0.0005, 0.01); }), 0, 0.3f);
    return x;
}

// Bomb explosion: a deep boom, a rush of falling noise and scattered crackle.
Mono bomb_explode() {
    Rng rng(121);
    const double len = 1.8;
    Mono x(samples(len));
    Svf f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double t = t_of(i);
        f.set(200 + 6000 * std::exp(-t / 0.12), 0.9);
        x[i] = f.tick(rng.bipolar()).lp * perc(t, 0.003, 0.35);
    }
    mix_into(x, glide_sine(len, 95, 32, 0.5, [](double t) { return perc(t, 0.004, 0.45); }), 0, 1.1f);
    Mono crackle(samples(len));
    for (std::size_t i = 0; i < crackle.size(); ++i) {
        double t = t_of(i);
        if (rng.uniform() < 0.004 * std::exp(-t / 0.4)) crackle[i] = rng.bipolar() * perc(t, 0.0, 0.5);
    }
    lowpass(crackle, 3500);
    mix_into(x, crackle, samples(0.02), 1.5f);
    soft_clip(x, 1.8f);
    add_reverb(x, 0.75, 0.55, 0.35f, 0.8);
    return x;
}

// Web cleared: a short sticky tear and a twang of the snapping thread.
Mono web() {
    Rng rng(131);
    Mono x(samples(0.5));
    Svf f;
    f.set(2800, 2.5);
    for (std::size_t i = 0; i < samples(0.16); ++i) {
        double t = t_of(i);
        float grain = rng.uniform() < 0.08 ? rng.bipolar() : 0.0f;
        x[i] = f.tick(grain + 0.15f * rng.bipolar()).bp * static_cast<float>(std::sin(kPi * t / 0.16));
    }
    for (auto& v : x) v *= 1.5f;
    Mono t1 = pluck(midi_hz(79), 0.45, 0.9, 0.25, rng);
    Mono t2 = pluck(midi_hz(86), 0.4, 0.9, 0.18, rng);
    mix_into(x, t1, samples(0.1), 0.8f);
    mix_into(x, t2, samples(0.13), 0.5f);
    highpass(x, 180);
    return x;
}

// Coin: two bright metallic strikes, the second higher and ringing.
Mono coin() {
    auto strike = [](int midi, double decay) {
        double f = midi_hz(midi);
        return partials(0.6,
                        {{f, 0.6, decay},
                         {f * 2.0, 0.18, decay * 0.6},
                         {f * 2.76, 0.15, decay * 0.4},
                         {f * 5.4, 0.06, decay * 0.25}},
                        0.0008);
    };
    Mono x(samples(0.6));
    mix_into(x, strike(83, 0.06), 0, 0.5f);
    mix_into(x, strike(88, 0.22), samples(0.07), 0.6f);
    add_reverb(x, 0.35, 0.5, 0.12f, 0.2);
    return x;
}

const std::map<std::string, std::function<Mono()>>& table() {
    static const std::map<std::string, std::function<Mono()>> t = {
        {"soundButton", button},
        {"soundCircleIn", circle_in},
        {"soundCircleOut", circle_out},
        {"soundUndo", undo},
        {"soundWhoosh", whoosh},
        {"soundDialogIn", dialog_in},
        {"soundLevelIntro", level_intro},
        {"soundTakeWildCard", take_wild_card},
        {"soundWin", win},
        {"soundLose", lose},
        {"soundNewDeck", new_deck},
        {"soundFlip", flip},
        {"soundCombo", combo},
        {"soundWrongCard", wrong_card},
        {"soundMissCard", miss_card},
        {"soundKnifeKillSnake", knife_kill_snake},
        {"soundUp", [] { return two_blips(81, 88); }},
        {"soundDown", [] { return two_blips(88, 81); }},
        {"soundBombTick", bomb_tick},
        {"soundBombExplode", bomb_explode},
        {"soundWeb", web},
        {"soundCoin", coin},
    };
    return t;
}

}  // namespace

const std::vector<std::string>& effect_names() {
    static const std::vector<std::string> names = {
        "soundButton", "soundCircleIn",  "soundCircleOut",  "soundUndo",
        "soundWhoosh", "soundDialogIn",  "soundLevelIntro", "soundTakeWildCard",
        "soundWin",    "soundLose",      "soundNewDeck",    "soundFlip",
        "soundCombo",  "soundWrongCard", "soundMissCard",   "soundKnifeKillSnake",
        "soundUp",     "soundDown",      "soundBombTick",   "soundBombExplode",
        "soundWeb",    "soundCoin"};
    return names;
}

Mono make_effect(const std::string& name) {
    auto it = table().find(name);
    if (it == table().end()) throw std::invalid_argument("no effect named " + name);
    Mono x = it->second();
    // Remove any offset, then level, trim and fade the edges.
    DcBlock dc;
    for (auto& v : x) v = dc.tick(v);
    normalize(x, kEffectPeakDb);
    trim_tail(x);
    edge_fades(x, 0.5, 6.0);
    return x;
}

}  // namespace soundgen
