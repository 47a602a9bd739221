/*
 * Shows one image full screen in a blocking loop that ends when its time is up or a skip is asked
 * for. Each turn measures the time passed, updates input, works out the image's alpha from the
 * time left, and draws the image over a black sprite. The skip-all flag outlives the call: Escape
 * sets it in SkipPressed, later calls test it, and Splash_SetSkipAll can clear it.
 */
#include "Scene/Sprite/Splash.h"

#include "Engine/Core/Engine.h"
#include "Engine/Input/Input.h"
#include "Platform/Window/Window.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Sprite/Sprite.h"

#include <cmath>

namespace
{
constexpr float kFade = 0.25f;
constexpr uint32_t kPadSlots = 8;
constexpr uint32_t kKeyEscape = 1;
constexpr uint32_t kKeyReturn = 28;

int g_skipAll = 0;

void DrawFrame(Sprite* black, Sprite* image)
{
    Camera_MainUpdate(1);
    Sprite_Render(black, 0, nullptr, 0);
    Sprite_Render(image, 0, nullptr, 0);
    Camera_MainUpdate(0);
    Camera_Present();
}

// Whether a key or a pad asks to skip; Escape also asks to skip all.
bool SkipPressed()
{
    bool skip = false;
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    // The keyboard test needs no pad, so it works with every slot empty. Return comes before
    // Escape, so with both down the skip-all flag stays as it was.
    for (uint32_t index = 0; index < kPadSlots; ++index)
    {
        InputDevice* pad = Input_GetDevice(INPUT_PAD, index);
        if (pad && Input_JustPressed(pad, PAD_SQUARE))
            skip = true;
        else if (Input_IsDown(keyboard, kKeyReturn) ||
                 (pad && (Input_JustPressed(pad, PAD_TRIANGLE) || Input_JustPressed(pad, PAD_CIRCLE) ||
                          Input_JustPressed(pad, PAD_CROSS))))
            skip = true;
        else if (Input_IsDown(keyboard, kKeyEscape))
        {
            skip = true;
            g_skipAll = 1;
        }
    }
    return skip;
}

void PumpOneMessage()
{
    MSG message{};
    if (Message_Peek(&message) && message.message != WM_QUIT)
        Message_Dispatch(&message);
}
} // namespace

void Splash_Show(const char* imageName, float displayTime, int fadeOut, int skippable)
{
    if (displayTime < kFade)
        displayTime = kFade;
    if (g_skipAll == 1 && skippable == 1)
        return;
    Sprite* black = Sprite_Create();
    Sprite_SetColour(black, 0.0f, 0.0f, 0.0f, 255.0f);
    Camera_MainUpdate(1);
    Camera_MainUpdate(0);

    if (Sprite* image = Sprite_Load(imageName))
    {
        float t = displayTime;
        const float fadeInEnd = displayTime - kFade;
        float alpha = 1.0f;
        bool skipped = false;
        // Read after the load, so loading does not eat into the display time.
        uint32_t reading = Timer_GetMs();
        while (t > 0.0f)
        {
            const uint32_t now = Timer_GetMs();
            const float elapsed = static_cast<float>(now - reading) / 1000.0f;
            reading = now;
            t -= elapsed;
            if (t <= 0.0f)
                t = 0.0f;
            Input_Update(elapsed);
            if (!skipped && skippable == 1 && SkipPressed())
            {
                skipped = true;
                t = 0.0f;
            }
            // With displayTime 2, t = 1.875 gives 0.125 * 4 = 0.5 in the fade-in, and t = 0.125
            // gives 0.5 in the fade-out.
            if (t >= fadeInEnd)
                alpha = std::fmax((displayTime - t) * 4.0f, 0.0f);
            else if (t <= kFade && fadeOut)
                alpha = std::fmin(t * 4.0f, 1.0f);
            Sprite_SetAlpha(image, static_cast<float>(static_cast<int>(alpha * 255.0f) % 256));
            DrawFrame(black, image);
            PumpOneMessage();
        }
        Sprite_Destroy(&image);
    }
    // Sprite_DrawTile ignores the null image, so black alone is drawn.
    if (fadeOut)
        DrawFrame(black, nullptr);
    Sprite_Destroy(&black);
}

void Splash_SetSkipAll(int flag)
{
    g_skipAll = flag;
}

int Splash_GetSkipAll()
{
    return g_skipAll;
}
