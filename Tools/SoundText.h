// The line reader that kiln-soundgen's sources share: one statement a line,
// words split at white space, a "#" that begins a word starting a comment
// (so "F#3" is a word), and each failure told as "LINE: what".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SoundLine
{
public:
    SoundLine(int number, std::vector<std::string> words) : number_(number), words_(std::move(words)) {}

    int Number() const { return number_; }
    const std::string& Verb() const { return words_[0]; }
    bool More() const { return at_ < words_.size(); }

    bool Word(std::string* out);
    // A finite number from minimum to maximum.
    bool Number(double* out, double minimum, double maximum);
    bool Count(uint32_t* out, uint32_t minimum, uint32_t maximum);
    // Fails when words are left over.
    bool End();
    bool Fail(const std::string& why);
    const std::string& Why() const { return why_; }

private:
    int number_;
    std::vector<std::string> words_;
    size_t at_ = 1;
    std::string why_;
};

// Splits text into its statement lines; blank and comment lines are left out.
std::vector<SoundLine> SoundText_Lines(const std::string& text);
// "LINE: what" of a line's failure, for a reader's error.
std::string SoundText_Error(const SoundLine& line);
// A finite number from the whole text, from minimum to maximum.
bool SoundText_Number(const std::string& text, double minimum, double maximum, double* out);
// A name of letters, digits and "_", at most 40 long.
bool SoundText_IsName(const std::string& text);
// A number as the sources write it ("24000", "0.25").
std::string SoundText_Format(double value);
