// The web addresses the desktop's opener would have been given, recorded in
// its place while the object lives.
#pragma once

#include "Platform/System/Shell.h"

#include <string>
#include <vector>

namespace test
{
class OpenedAddresses
{
public:
    OpenedAddresses()
    {
        List().clear();
        Shell_SetOpener(Record);
    }
    ~OpenedAddresses() { Shell_SetOpener(nullptr); }
    OpenedAddresses(const OpenedAddresses&) = delete;
    OpenedAddresses& operator=(const OpenedAddresses&) = delete;

    const std::vector<std::string>& Get() const { return List(); }
    void Clear() { List().clear(); }

private:
    static std::vector<std::string>& List()
    {
        static std::vector<std::string> opened;
        return opened;
    }
    static int Record(const char* address)
    {
        List().push_back(address);
        return 1;
    }
};
} // namespace test
