// kiln-soundgen's scores (X.score): music rendered to a wave, one statement
// a line, a "#" that begins a word starting a comment.
//
//   rate HZ                      sample rate (44100 unless given)
//   channels 1|2                 mono or stereo (2 unless given)
//   loudness DB                  the mix's RMS level it is brought to, in dB
//                                of full scale (-16 unless given); a limiter
//                                keeps its peaks under -1 dB
//   length MIN MAX               the seconds the rendered piece must last
//   beats N                      beats in a bar (4 unless given)
//   tempo BAR BPM                the tempo from that bar on; the map starts at
//                                bar 1 and its bars rise
//   room MIX SIZE                the shared room the instruments send to
//   instrument NAME              an instrument; the lines below set it:
//     osc WAVE [level=L] [detune=CENTS] [octave=N] [width=W]
//                                an oscillator: sine, triangle, saw, square,
//                                pulse (width 0.05..0.95) or noise
//     envelope ATTACK DECAY SUSTAIN RELEASE   seconds, and the held level
//     filter lowpass|highpass|bandpass HZ [q=Q] [env=HZ] [track=T]
//                                env: how far the envelope opens it; track:
//                                how far it follows the note (0..1)
//     drop SEMITONES SECONDS     each note falls into its pitch from above
//     vibrato HZ SEMITONES [DELAY]
//     level L, pan -1..1, send S (to the room), gate G (the share of each
//     note's length held), echo SECONDS FEEDBACK MIX, pitch NOTE (the note
//     of step patterns, C4 unless given)
//   pattern NAME INSTRUMENT      a phrase on an instrument; the lines below add
//                                to it, one after another:
//     NOTE[+NOTE...][:BEATS][@VELOCITY]...   notes such as C4, F#3 or Bb5,
//                                together when joined by "+"; "-" rests; a
//                                note without :BEATS keeps the last length
//                                (1 at first), velocity 0..1 (0.8 unless given)
//     steps BEATS CHARACTERS     one step a character: x a hit, X an accent,
//                                o a soft hit, . nothing
//   play PATTERN PLACE... [+N|-N] [@VELOCITY]
//                                plays the pattern at each place: a bar, or
//                                FIRST-LAST for back to back from bar FIRST
//                                while it starts by bar LAST; transposed by N
//                                semitones, its velocities scaled
//   notes FILE INSTRUMENT        marks the instrument's part: the music game's
//                                notes of it (Tools/SoundNotes.h) are written
//                                to FILE, a path from the wave's folder
//
// The piece lasts until its last note has died away and its room with it.
#pragma once

#include "Tools/SoundSynth.h"

#include <string>
#include <vector>

struct ScoreFacts
{
    double seconds = 0;      // the rendered length
    double loudness = -16;   // the RMS level the mix is brought to
    double minSeconds = 0;   // the length line's bounds; 0 and 0 without one
    double maxSeconds = 0;
    double voiceSeconds = 0; // the seconds of every note's voices: the work of a render
};

// False with "LINE: what" in error.
bool SoundScore_Check(const std::string& text, ScoreFacts* facts, std::string* error);
bool SoundScore_Render(const std::string& text, SoundWave* out, std::string* error);

// One note of the marked part, in seconds.
struct ScoreNote
{
    double start;
    double held;        // how long it sounds
    double beatSeconds; // a beat's length where it starts
    int pitch;          // MIDI note number
};

// The marked part's notes file and notes in the order they are played; no
// file and no notes when the score marks none.
bool SoundScore_Part(const std::string& text, std::string* notesFile, std::vector<ScoreNote>* notes,
                     std::string* error);
