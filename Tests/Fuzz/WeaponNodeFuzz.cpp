// Any bytes as a melee clip's weapon node name: one sphere of finite values
// above radius 0, or none.
#include "Game/AnimWeapon/AnimWeapon.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    AnimWeaponNode node;
    if (AnimWeapon_ParseNodeName(name.c_str(), &node) &&
        !(std::isfinite(node.radius) && node.radius > 0.0f && std::isfinite(node.damage) && std::isfinite(node.push)))
        std::abort();
    return 0;
}
