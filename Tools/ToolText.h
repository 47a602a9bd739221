// What the tools' readable formats share: text read a line at a time, split
// at white space, "#" starting a comment, each line a statement word and its
// values; a malformed line refused with its number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The values of the statement being read; each check that fails keeps why.
class ToolWords
{
public:
    virtual ~ToolWords() = default;
    // False with the reason in Why(); words[0] is the statement.
    virtual bool Line(const std::vector<std::string>& words) = 0;
    const std::string& Why() const { return why_; }
    int LineNumber() const { return line_; }
    // Each line with words, in order; false with "LINE: why" in error at the first refused.
    bool Read(const std::string& text, std::string* error);

protected:
    void Start(const std::vector<std::string>& words)
    {
        words_ = words;
        at_ = 1;
    }
    const std::string& Statement() const { return words_[0]; }
    bool Fail(const std::string& why)
    {
        why_ = why;
        return false;
    }
    bool More() const { return at_ < words_.size(); }
    // Nothing more on the line.
    bool End();
    bool Word(std::string* out);
    // A finite number; "at most" bounds its size either way.
    bool Number(float* out, float atMost = 3.0e38f);
    bool Count(uint32_t* out, uint32_t maximum = 0xFFFFFF);
    // The next word, which must be the keyword.
    bool Keyword(const char* keyword);

    std::vector<std::string> words_;
    size_t at_ = 0;

private:
    std::string why_;
    int line_ = 0;
};
