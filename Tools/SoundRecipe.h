// kiln-soundgen's short sounds, read from text.
//
// A list of tones (X.tones), one a line:
//   rate HZ                      sample rate (22050 unless given; first)
//   tone HZ SECONDS [LEVEL]      a sine tone, LEVEL 0..1 (0.5 unless given)
//   rest SECONDS                 silence
// Each tone rises and falls over 5 ms, so notes join without clicks.
//
// A recipe (X.sound) describes one or more sounds, each a mix of layers:
//   rate HZ                      sample rate of every sound (24000 unless given; first)
//   style NAME KEY=VALUE...      settings that a layer takes with style=NAME
//   sound NAME loop SECONDS      a loop: the length is rounded so that every
//                                part of it holds whole cycles, its end flows
//                                into its start, and it holds steady (no ramps,
//                                no envelope)
//   sound NAME once SECONDS      a one-shot sound
//     peak LEVEL                 its loudest sample (0.7 unless given)
//     seeds N...                 one take for each seed, NAME_1 ... NAME_n;
//                                without it one take, NAME, of seed 1
//     tone HZ KEY=VALUE...       a band-limited periodic wave (wave=sine,
//                                triangle, square or saw; vibrato=HZ vdepth=SEMITONES)
//     noise LOW HIGH KEY=VALUE...  noise between two frequencies (bands=N narrow
//                                bands at random places between them, q=Q;
//                                crackle=N clicks a second)
//     ring HZ,HZ... KEY=VALUE...   struck partials that die away (once only)
//     engine KEY=VALUE...        firing pulses: rate=HZ firings a second,
//                                pattern=A,B... their strengths in turn,
//                                duty=0..1 the share of its period a pulse
//                                lasts, body=HZ q=Q the exhaust's resonance,
//                                thump=0..1 the share of the low pulse,
//                                hiss=0..1 and burst=SECONDS the noise on each
//                                pulse, rough=0..1 how unevenly they fire
// Every layer also takes level= (0..1), lowpass= and highpass= (HZ),
// tremolo=HZ tdepth=, flutter=HZ fdepth= (a smooth random swell), drive=
// (saturation), and in one-shot sounds start=, length=, attack=, decay= (an
// exponential fall's time) and release= (SECONDS). A value is a number, a
// range A~B that each take draws from its seed, or in one-shot sounds a ramp
// A>B>C over the layer's length; a list separates its items with ",". Each
// layer is brought to full scale before its level applies; the mix loses its
// DC and is brought to its peak. A "#" that begins a word starts a comment.
#pragma once

#include "Tools/SoundSynth.h"

#include <string>
#include <vector>

// False with "LINE: what" in error.
bool SoundTones_Render(const std::string& text, SoundWave* out, std::string* error);
bool SoundRecipe_Render(const std::string& text, std::vector<SoundWave>* out, std::string* error);
// Reads without rendering; layerSeconds gets the seconds of layers that a
// render would make, a measure of its work.
bool SoundRecipe_Check(const std::string& text, double* layerSeconds, std::string* error);
